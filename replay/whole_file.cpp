// Whole-file reads and all-or-nothing writes (a temporary file renamed over the target), POSIX.
#include "replay/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

namespace gaikaku {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* verb, const std::string& what, int error) {
  throw FileError(std::string("cannot ") + verb + " " + what + ": " + std::strerror(error));
}

// Writes every byte, through short writes and interruptions; 0 or the errno of the failure.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

// Reads up to the end, or until more than `most` bytes came (*tooLong then); the errno of a
// failure into *error.
std::string ReadAll(int fd, std::size_t most, int* error, bool* tooLong) {
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return data;
    }
    if (got == 0) return data;
    if (static_cast<std::size_t>(got) > most - data.size()) {
      *tooLong = true;
      return {};
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
}

// Reads `fd` whole for ReadWholeFile and ReadStandardInput; `name` for the messages.
std::string ReadAllOf(int fd, std::size_t most, const std::string& name) {
  int error = 0;
  bool tooLong = false;
  std::string data = ReadAll(fd, most, &error, &tooLong);
  if (tooLong) throw FileTooLong("cannot read " + name + ": more than " + std::to_string(most) + " bytes");
  if (error != 0) Fail("read", name, error);
  return data;
}

// A device or pipe: written in place, as it cannot be replaced.
void WriteInPlace(const fs::path& path, std::span<const std::uint8_t> bytes, const std::string& name) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) Fail("write", name, errno);
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) Fail("write", name, error);
}

// A temporary file in the target's folder, so that the rename stays on one file system and is
// atomic. O_EXCL with the mode 0666 (less the umask, as for any new file) rather than mkstemp,
// whose files are private to their owner.
int CreateTemporaryBeside(const fs::path& target, fs::path* temporary, const std::string& name) {
  constexpr int kAttempts = 100;
  const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-";
  for (int attempt = 1;; ++attempt) {
    *temporary = target.parent_path() / (stem + std::to_string(attempt) + ".tmp");
    const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt == kAttempts) Fail("write", name, errno);
  }
}

// Writes the temporary file and renames it over `target`; on failure the temporary file goes.
void Replace(const fs::path& target, std::span<const std::uint8_t> bytes,
             std::optional<mode_t> keptMode, const std::string& name) {
  fs::path temporary;
  const int fd = CreateTemporaryBeside(target, &temporary, name);
  int error = WriteAll(fd, bytes);
  if (error == 0 && keptMode && ::fchmod(fd, *keptMode) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail("write", name, error);
  }
}

}  // namespace

void WriteWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const std::string name = path.string();
  struct stat existing {};
  if (::stat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) Fail("write", name, errno);  // e.g. a folder on the way is a file
    Replace(path, bytes, std::nullopt, name);
    return;
  }
  if (S_ISDIR(existing.st_mode)) Fail("write", name, EISDIR);
  if (!S_ISREG(existing.st_mode)) {
    WriteInPlace(path, bytes, name);
    return;
  }
  if (::access(path.c_str(), W_OK) != 0) Fail("write", name, errno);
  // Through a symbolic link the file it names is replaced, not the link.
  std::error_code error;
  const fs::path target = fs::is_symlink(path, error) ? fs::canonical(path, error) : path;
  if (error) Fail("write", name, error.value());
  Replace(target, bytes, existing.st_mode & 0777, name);
}

std::string ReadWholeFile(const fs::path& path, std::size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("read", path.string(), errno);
  try {
    std::string data = ReadAllOf(fd, most, path.string());
    ::close(fd);
    return data;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

std::string ReadStandardInput(std::size_t most) { return ReadAllOf(STDIN_FILENO, most, "standard input"); }

}  // namespace gaikaku
