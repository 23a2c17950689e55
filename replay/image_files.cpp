// PGM and PNG files of composed frames.
#include "replay/image_files.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "console/png_image.h"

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

void WritePng(const std::filesystem::path& path, const Frame& frame, PictureColours colours) {
  const std::vector<std::uint8_t> png = EncodePng(frame, 1, colours);
  File file = OpenForWriting(path);
  if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size()) {
    throw ImageWriteError("cannot write " + path.string());
  }
  Close(std::move(file), path);
}

}  // namespace gaikaku
