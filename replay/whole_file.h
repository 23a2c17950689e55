// Files read and written whole: a write either puts the complete file in place or leaves the old
// one untouched, and every failure names the file and its cause.
#pragma once

#include <cstddef>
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

// A file read whole that holds more than the reader allows: "cannot read PATH: more than N bytes".
struct FileTooLong : FileError {
  using FileError::FileError;
};

// Writes `bytes` to a new file beside `path`, closes it and renames it over `path`: on any
// failure nothing of the new file is left and an older file of that name is kept as it was. A
// symbolic link is followed, and a replaced file keeps its permissions; a read-only file is
// refused as a direct write would refuse it. A device or pipe (/dev/full, /dev/stdout into a
// pipe) is written directly, since it cannot be replaced.
void WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The whole content of a file, if it holds at most `most` bytes: past them the read stops, and
// FileTooLong says so (a device such as /dev/zero has no end).
std::string ReadWholeFile(const std::filesystem::path& path, std::size_t most);

// Everything on standard input up to its end, if that is at most `most` bytes (else FileTooLong).
std::string ReadStandardInput(std::size_t most);

}  // namespace gaikaku
