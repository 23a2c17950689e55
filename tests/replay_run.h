// Running a built program as a user runs it, and reading back the pictures the replay tool writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gaikaku::testing {

struct CommandResult {
  int exit = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// What a command gets besides its arguments.
struct RunOptions {
  // Standard input read from this file; otherwise the test's own.
  std::optional<std::filesystem::path> input = std::nullopt;
  // Standard output written to this file (such as /dev/full) and not read back; otherwise kept
  // in CommandResult::out.
  std::optional<std::filesystem::path> output = std::nullopt;
  // The largest file the command may write, in bytes: a write past it fails with "File too
  // large" (EFBIG), root or not.
  std::optional<long> file_size_limit = std::nullopt;
};

// Runs argv[0] with the rest as its arguments; its output and errors pass through files in
// `scratch`.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                         const RunOptions& options = {});

// The whole file, or nothing when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// A 640 x 400 picture of palette numbers.
struct Picture {
  std::vector<unsigned char> pixels;
  int at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y * 640 + x)); }
  int Count(int color, int x0, int y0, int x1, int y1) const;  // in [x0, x1) x [y0, y1)
};

// A binary PGM of 640 x 400 (the replay tool's --screen); its maximum value into *maxval.
std::optional<Picture> ReadPgm(const std::filesystem::path& path, int* maxval = nullptr);

// PNG bytes decoded by libpng, an outside reader: 8-bit RGB triples, row by row; a width of 0
// when libpng cannot read them.
struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
DecodedPng DecodePng(const std::string& bytes);

// A 640 x 400 PNG file decoded by libpng into RGB triples, row by row.
std::optional<std::vector<unsigned char>> ReadPngRgb(const std::filesystem::path& path);

// A scratch folder of its own, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace gaikaku::testing
