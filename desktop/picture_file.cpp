// Finding the pictures folder and writing the picture there without replacing any file.
#include "desktop/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "console/png_image.h"

namespace gaikaku {

namespace {

namespace fs = std::filesystem;

// Works out the folder for saved pictures and creates one new file in it. PicturesFolder reads the
// settings file and passes its text to PicturesDirInUserDirs, which tries the lines one by one
// with PicturesDirOfLine. CreatePictureFile takes any folder and reports a taken name apart from
// other failures, so that a caller can try another name. No state is kept between calls.
std::string_view TrimStart(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The path one `XDG_PICTURES_DIR=...` line sets, or nothing when the line is not one.
std::optional<fs::path> PicturesDirOfLine(std::string_view line, const fs::path& home) {
  line = TrimStart(line);
  constexpr std::string_view kName = "XDG_PICTURES_DIR";
  if (!line.starts_with(kName)) return std::nullopt;
  line = TrimStart(line.substr(kName.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = TrimStart(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  bool closed = false;
  while (!line.empty()) {
    char c = line.front();
    line.remove_prefix(1);
    if (c == '"') {
      closed = true;
      break;
    }
    // The escaped character is added as it is, after the quote test above, so an escaped quote
    // does not close the value.
    if (c == '\\') {
      if (line.empty()) return std::nullopt;
      c = line.front();
      line.remove_prefix(1);
    }
    if (c == '\0') return std::nullopt;  // would cut the path short
    value += c;
  }
  if (!closed) return std::nullopt;

  constexpr std::string_view kHome = "$HOME";
  if (value.starts_with(kHome)) {
    const std::string_view rest = std::string_view(value).substr(kHome.size());
    if (rest.empty()) return home;
    if (!rest.starts_with('/')) return std::nullopt;  // $HOMEX is another variable
    // The slash is cut off because joining an absolute path would discard home: `$HOME/a` gives
    // `a` inside home, not `/a`.
    return home / fs::path(rest.substr(1));
  }
  if (!value.starts_with('/')) return std::nullopt;  // relative paths are not allowed
  return fs::path(value);
}

}  // namespace

std::optional<fs::path> PicturesDirInUserDirs(std::string_view userDirs, const fs::path& home) {
  std::optional<fs::path> found;
  while (!userDirs.empty()) {
    const std::size_t end = userDirs.find('\n');
    const std::string_view line = userDirs.substr(0, end);
    // A line that yields nothing leaves the earlier find in place, even when it names the
    // variable.
    if (auto dir = PicturesDirOfLine(line, home)) found = std::move(dir);
    // Without a newline this was the last line. Going on would add 1 to npos, which wraps to 0,
    // and the loop would never end.
    if (end == std::string_view::npos) break;
    userDirs.remove_prefix(end + 1);
  }
  return found;
}

std::optional<fs::path> PicturesFolder(const char* home, const char* xdgConfigHome) {
  if (home == nullptr || home[0] != '/') return std::nullopt;
  const fs::path homePath(home);
  const fs::path config = xdgConfigHome != nullptr && xdgConfigHome[0] == '/' ? fs::path(xdgConfigHome)
                                                                              : homePath / ".config";
  std::ifstream file(config / "user-dirs.dirs", std::ios::binary);
  std::string text;
  char buffer[4096];
  // The last, short read fails, yet gcount still tells how many bytes it brought. A file that
  // cannot be opened gives empty text, which leads to ~/Pictures.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
  }
  if (auto dir = PicturesDirInUserDirs(text, homePath)) return dir;
  return homePath / "Pictures";
}

NewFile CreatePictureFile(const fs::path& folder, std::string_view name,
                          std::span<const std::uint8_t> bytes) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return {NewFile::Result::Failed, folder.string() + ": " + error.message()};

  const fs::path path = folder / fs::path(std::string(name));
  // O_EXCL: a file of that name, made by anyone at any moment, is never written over.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return {NewFile::Result::NameTaken, {}};
    return {NewFile::Result::Failed, path.string() + ": " + std::strerror(errno)};
  }
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  int writeError = 0;
  while (left > 0) {
    // A write may take fewer bytes than asked; the loop then goes on with the rest.
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      writeError = errno;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // Some file systems report a failed write only at close, so its result counts too, but an
  // earlier error is kept.
  if (::close(fd) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0) {
    ::unlink(path.c_str());  // no half-written picture left behind
    return {NewFile::Result::Failed, path.string() + ": " + std::strerror(writeError)};
  }
  return {NewFile::Result::Written, path.string()};
}

}  // namespace gaikaku
