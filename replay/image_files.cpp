// PGM, PNG and window PPM files of composed frames.
#include "replay/image_files.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/paper_marks.h"
#include "replay/whole_file.h"
#include "window/window_pixels.h"

namespace gaikaku {

void WritePgm(const std::filesystem::path& path, const Frame& frame) {
  const std::string header =
      "P5\n" + std::to_string(kSurfaceWidth) + " " + std::to_string(kSurfaceHeight) + "\n15\n";
  std::vector<std::uint8_t> pgm(header.begin(), header.end());
  pgm.insert(pgm.end(), frame.begin(), frame.end());
  WriteWholeFile(path, pgm);
}

void WritePng(const std::filesystem::path& path, const Frame& frame, const DrawnDots& dots,
              PictureColours colours) {
  WriteWholeFile(path, EncodePicture(frame, dots, 1, colours));
}

void WriteWindowPpm(const std::filesystem::path& path, const Frame& frame, Size window) {
  const auto width = static_cast<std::size_t>(window.width);
  const auto height = static_cast<std::size_t>(window.height);
  std::vector<std::uint32_t> pixels(width * height, Argb(Rgb{0, 0, 0}));
  const PictureLayout layout = LayOutPicture(window);
  WindowPixels picture;
  if (layout.fit.width > 0 && layout.fit.height > 0) {
    picture.Attach(layout.fit, pixels.data() + static_cast<std::size_t>(layout.y) * width + static_cast<std::size_t>(layout.x),
                   width);
    picture.ShowFrame(frame);
  }
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<std::uint8_t> ppm(header.begin(), header.end());
  ppm.reserve(ppm.size() + 3 * pixels.size());
  for (const std::uint32_t p : pixels) {
    ppm.push_back(static_cast<std::uint8_t>(p >> 16));
    ppm.push_back(static_cast<std::uint8_t>(p >> 8));
    ppm.push_back(static_cast<std::uint8_t>(p));
  }
  WriteWholeFile(path, ppm);
}

}  // namespace gaikaku
