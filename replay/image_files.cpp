// PGM and PNG files of composed frames.
#include "replay/image_files.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>

#include "console/palette.h"

namespace gaikaku {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForWriting(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw ImageWriteError("cannot write " + path.string());
  return file;
}

void Close(File file, const std::filesystem::path& path) {
  if (std::fclose(file.release()) != 0) throw ImageWriteError("cannot write " + path.string());
}

}  // namespace

void WritePgm(const std::filesystem::path& path, const Frame& frame) {
  File file = OpenForWriting(path);
  std::fprintf(file.get(), "P5\n%d %d\n15\n", kSurfaceWidth, kSurfaceHeight);
  if (std::fwrite(frame.data(), 1, frame.size(), file.get()) != frame.size()) {
    throw ImageWriteError("cannot write " + path.string());
  }
  Close(std::move(file), path);
}

void WritePng(const std::filesystem::path& path, const Frame& frame) {
  File file = OpenForWriting(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    throw ImageWriteError("libpng could not start for " + path.string());
  }
  std::array<png_color, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  }
  Frame indices = frame;
  for (std::uint8_t& p : indices) p &= 15u;
  std::array<png_bytep, kSurfaceHeight> rows{};
  for (int y = 0; y < kSurfaceHeight; ++y) {
    rows[static_cast<std::size_t>(y)] = indices.data() + static_cast<std::size_t>(y) * kSurfaceWidth;
  }
  // libpng reports failures by longjmp; no C++ object with a destructor is created past here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw ImageWriteError("libpng failed to write " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, kSurfaceWidth, kSurfaceHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  Close(std::move(file), path);
}

}  // namespace gaikaku
