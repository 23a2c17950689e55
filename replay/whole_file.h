// Files read and written whole: a write either puts the complete file in place or leaves the old
// one untouched, and every failure names the file and its cause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace gaikaku {

// "cannot write PATH: CAUSE" or "cannot read PATH: CAUSE".
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes `bytes` to a new file beside `path`, closes it and renames it over `path`: on any
// failure nothing of the new file is left and an older file of that name is kept as it was. A
// symbolic link is followed, and a replaced file keeps its permissions; a read-only file is
// refused as a direct write would refuse it. A device or pipe (/dev/full, /dev/stdout into a
// pipe) is written directly, since it cannot be replaced.
void WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The whole content of a file.
std::string ReadWholeFile(const std::filesystem::path& path);

// Everything on standard input up to its end.
std::string ReadStandardInput();

}  // namespace gaikaku
