// Running programs for the replay tests (posix_spawn) and reading their PGM and PNG files (libpng).
#include "tests/replay_run.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

// Starts a program with its standard streams redirected to files, waits for it, and turns its
// ending and its files into values a test can compare. RunCommand puts the file size limit in
// force around the spawn alone, then reads the output back through ReadFile once the child has
// ended. The picture readers also load through ReadFile, so a file that cannot be opened reaches
// them as empty data and is refused as malformed. ScratchFolder supplies a directory that lives as
// long as its object.
extern char** environ;

namespace gaikaku::testing {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 400;

namespace {

// A file size limit for the next spawned process: the limit and the ignored SIGXFSZ (so that a
// write past it fails instead of ending the process) are inherited, so they are set here only
// while the process is spawned, which writes no file.
class SpawnedFileSizeLimit {
 public:
  explicit SpawnedFileSizeLimit(std::optional<long> limit) {
    if (!limit || getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    rlimit lowered = saved_;
    // The soft limit may not exceed the hard one; leaving the hard one alone lets the destructor
    // raise the soft limit again.
    lowered.rlim_cur = std::min(static_cast<rlim_t>(*limit), saved_.rlim_max);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // Ignored before the limit drops and restored after it rises, so the low limit is never in
    // force with the signal's default action.
    if (sigaction(SIGXFSZ, &ignore, &savedAction_) != 0) return;
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
      sigaction(SIGXFSZ, &savedAction_, nullptr);
      return;
    }
    active_ = true;
  }
  ~SpawnedFileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
  }
  SpawnedFileSizeLimit(const SpawnedFileSizeLimit&) = delete;
  SpawnedFileSizeLimit& operator=(const SpawnedFileSizeLimit&) = delete;
  // Tells a limit that could not be set from one that was not asked for; both leave active_ false.
  bool failed(std::optional<long> limit) const { return limit && !active_; }

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
  bool active_ = false;
};

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const fs::path& scratch,
                         const RunOptions& options) {
  std::vector<std::string> args = argv;
  std::vector<char*> cargv;
  // posix_spawn wants writable char pointers, so they point into the copy, which must not change
  // from here on. argv needs at least the program's path, since PATH is not searched.
  for (std::string& a : args) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const std::string out = options.output ? options.output->string() : (scratch / "stdout").string();
  const std::string err = (scratch / "stderr").string();
  const std::string in = options.input ? options.input->string() : std::string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.input) posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  // Truncating keeps an earlier run's text in the same scratch folder out of this result.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  CommandResult r;
  int spawned = 0;
  {
    const SpawnedFileSizeLimit limit(options.file_size_limit);
    spawned = limit.failed(options.file_size_limit)
                  ? -1
                  : posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // exit keeps its initial -1, which no ended child can give.
    r.err = "cannot run " + args[0];
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit status of 2 gives 2; an end by signal 11 gives 128 + 11 = 139.
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!options.output) r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

std::string ReadFile(const fs::path& path) {
  std::string data;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return data;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data.append(buffer, n);
  std::fclose(f);
  return data;
}

// An empty range counts 0. Keep x1 within 640: at(640, 0) is index 640, the first pixel of row 1.
int Picture::Count(int color, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += at(x, y) == color ? 1 : 0;
  }
  return n;
}

std::optional<Picture> ReadPgm(const fs::path& path, int* maxval) {
  const std::string data = ReadFile(path);
  std::size_t pos = 0;
  // Gives an empty string at the end of the data, which the checks below refuse.
  const auto token = [&]() {
    while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  if (token() != "P5") return std::nullopt;
  const std::string w = token();
  const std::string h = token();
  const std::string m = token();
  if (w != "640" || h != "400" || m.empty()) return std::nullopt;
  if (maxval != nullptr) *maxval = std::stoi(m);
  ++pos;  // the single whitespace after the maximum value
  // One byte per pixel, 256000 in all. If the data ends with the maximum value, pos is one past
  // the size and the unsigned difference wraps to a huge number, which is refused too.
  if (data.size() - pos != static_cast<std::size_t>(kWidth * kHeight)) return std::nullopt;
  Picture p;
  p.pixels.assign(data.begin() + static_cast<long>(pos), data.end());
  return p;
}

DecodedPng DecodePng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedPng out;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return out;
  // Set between the two libpng calls: the first fills in the file's own format, and the buffer
  // size depends on this one, 640 * 400 * 3 = 768000 bytes for a full picture.
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // A fresh result drops the partly filled buffer and keeps the width at 0.
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) return {};
  out.width = image.width;
  out.height = image.height;
  return out;
}

std::optional<std::vector<unsigned char>> ReadPngRgb(const fs::path& path) {
  DecodedPng png = DecodePng(ReadFile(path));
  // Undecodable bytes have width 0, so they fail here as well.
  if (png.width != kWidth || png.height != kHeight) return std::nullopt;
  return std::move(png.rgb);
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "gaikaku-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  // mkdtemp has replaced the X's in place, so pattern now holds the real name.
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace gaikaku::testing
