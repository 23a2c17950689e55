// PGM and PNG files of composed frames.
#include "replay/image_files.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/paper_marks.h"
#include "replay/whole_file.h"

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

}  // namespace gaikaku
