// gaikaku-replay: runs the whole program headless against a key script and reports the end.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "replay/image_files.h"
#include "console/key_script.h"
#include "console/paper_palette.h"
#include "replay/replay_frontend.h"
#include "replay/report.h"
#include "replay/whole_file.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "window/placement.h"

namespace {

constexpr const char* kUsage =
    "usage: gaikaku-replay [--keys SCRIPT | --keys-file FILE] [--state] [--text]\n"
    "                      [--screen FILE] [--png FILE] [--frames DIR] [--paper]\n"
    "                      [--window WxH --ppm FILE]\n"
    "Runs the lesson from its start with the keys of SCRIPT and reports where it stopped.\n"
    "  --keys SCRIPT   one key per character; {right} {left} {up} {down} are the cursor keys,\n"
    "                  {other} a key giving no character, {(} {)} {{} the keys ( ) {;\n"
    "                  items inside ( ) arrive together. Window events, handed to the window\n"
    "                  session as a window hands its own:\n"
    "                    {press X,Y} {move X,Y} {release X,Y}  the pointer at window pixel X,Y\n"
    "                      (decimals allowed; the window is 640 x 400 unless {size} says else)\n"
    "                    {press2 X,Y} {move2 X,Y} {release2 X,Y}  another button or finger\n"
    "                    {cancel} {leave}  the pointer taken away; the mouse leaving\n"
    "                    {size W,H[,R[,L]]}  the picture area in device pixels, R device\n"
    "                      pixels per window pixel, L per logical pixel\n"
    "  --keys-file FILE\n"
    "                  the script from FILE (standard input when FILE is -), for scripts\n"
    "                  longer than one argument may be (128 KiB), up to 8 MiB; line ends at\n"
    "                  its end are ignored; not together with --keys\n"
    "  --state         print every lesson field, the last key and whether the program ended\n"
    "  --text          print the 25 rows of the text grid\n"
    "  --screen FILE   write the final picture as a PGM of palette numbers\n"
    "  --png FILE      write the final picture as a PNG\n"
    "  --frames DIR    write a PNG of the screen at every wait (0001.png, ...)\n"
    "  --window WxH    the window size --ppm shows the final picture in (640x400 unless given)\n"
    "  --ppm FILE      write the final picture as a window of --window's size shows it (the\n"
    "                  program's own scaling, black around), as a PPM\n"
    "  --paper         the PNGs of --png and --frames in the paper colours, on white,\n"
    "                  each angle dot with a shape of its own, as a window saves for paper\n"
    "A file is written whole or not at all: a failed write keeps an older file of that name.\n"
    "Exit status: 0 when the run stopped at a wait or ended; 1 when an output cannot be written\n"
    "or memory runs out; 2 for a bad command line, script or keys file.\n";

struct Options {
  std::optional<std::string> keys;
  std::optional<std::filesystem::path> keys_file;
  bool state = false;
  bool text = false;
  std::optional<std::filesystem::path> screen;
  std::optional<std::filesystem::path> png;
  std::optional<std::filesystem::path> frames;
  std::optional<std::filesystem::path> ppm;
  gaikaku::Size window{gaikaku::kSurfaceWidth, gaikaku::kSurfaceHeight};
  gaikaku::PictureColours colours = gaikaku::PictureColours::Screen;
};

// "WxH" as a window size, each side 1 to 16384.
std::optional<gaikaku::Size> WindowSizeOf(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto side = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int n = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 16384 ? std::optional<int>(n) : std::nullopt;
  };
  const auto width = side(text.substr(0, x));
  const auto height = side(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return gaikaku::Size{*width, *height};
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "gaikaku-replay: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int OutputError(int error) {
  std::fprintf(stderr, "gaikaku-replay: cannot write standard output: %s\n", std::strerror(error));
  return 1;
}

// A report on standard output; false, with the failure told, when it cannot be written.
bool Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) != EOF) return true;
  OutputError(errno);
  return false;
}

// What is still buffered goes out: a full disk or a closed pipe is often noticed only here.
int FinishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return OutputError(errno);
  if (std::fclose(stdout) != 0) return OutputError(errno);
  return 0;
}

// The most a keys file may hold, line ends included: 64 bytes for each key a run's history holds
// (8 MiB), far more than the events of any recorded run. A device without end (/dev/zero) or a
// file given by mistake is refused, not read until memory runs out.
constexpr std::size_t kKeysFileMost = 64 * gaikaku::Program::kHistoryCapacity;
static_assert(kKeysFileMost == 8 * 1024 * 1024);

// The script of --keys-file: its line ends at the end are a file's, not keys.
std::string ReadScriptFile(const std::filesystem::path& path) {
  std::string script = path == "-" ? gaikaku::ReadStandardInput(kKeysFileMost)
                                   : gaikaku::ReadWholeFile(path, kKeysFileMost);
  while (!script.empty() && (script.back() == '\n' || script.back() == '\r')) script.pop_back();
  return script;
}

int Replay(int argc, char** argv) {
  using namespace gaikaku;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      return Print(kUsage) ? FinishOutput() : 1;
    } else if (arg == "--state") {
      options.state = true;
    } else if (arg == "--text") {
      options.text = true;
    } else if (arg == "--paper") {
      options.colours = PictureColours::Paper;
    } else if (arg == "--window") {
      const std::optional<std::string> v = value();
      if (!v) return UsageError("--window needs a value");
      const std::optional<Size> size = WindowSizeOf(*v);
      if (!size) return UsageError("--window " + QuotedArgument(*v) + " is no size WxH (1 to 16384 each)");
      options.window = *size;
    } else if (arg == "--keys" || arg == "--keys-file" || arg == "--screen" || arg == "--png" ||
               arg == "--frames" || arg == "--ppm") {
      const std::optional<std::string> v = value();
      if (!v) return UsageError(std::string(arg) + " needs a value");
      if (arg == "--keys") options.keys = *v;
      if (arg == "--keys-file") options.keys_file = *v;
      if (arg == "--screen") options.screen = *v;
      if (arg == "--png") options.png = *v;
      if (arg == "--frames") options.frames = *v;
      if (arg == "--ppm") options.ppm = *v;
    } else {
      return UsageError("unknown argument " + gaikaku::QuotedArgument(arg));
    }
  }

  if (options.keys && options.keys_file) {
    return UsageError("--keys and --keys-file cannot be given together");
  }
  std::string script = options.keys.value_or("");
  std::string source = "--keys";
  if (options.keys_file) {
    source = "--keys-file " + options.keys_file->string();
    try {
      script = ReadScriptFile(*options.keys_file);
    } catch (const FileTooLong&) {
      std::fprintf(stderr, "gaikaku-replay: %s: more than %zu bytes (8 MiB), the most a keys file may hold\n",
                   source.c_str(), kKeysFileMost);
      return 2;
    } catch (const FileError& e) {
      std::fprintf(stderr, "gaikaku-replay: %s\n", e.what());
      return 2;
    }
  }

  ParsedScript parsed = ParseKeyScript(script);
  if (parsed.error) {
    std::fprintf(stderr, "gaikaku-replay: %s: position %zu: %s\n", source.c_str(),
                 parsed.error->position, parsed.error->message.c_str());
    return 2;
  }

  if (options.frames) {
    std::error_code error;
    std::filesystem::create_directories(*options.frames, error);
    if (error) {
      std::fprintf(stderr, "gaikaku-replay: cannot make the folder %s: %s\n",
                   options.frames->c_str(), error.message().c_str());
      return 1;
    }
  }

  try {
    ReplayFrontend frontend(std::move(*parsed.script), options.frames, options.colours);
    auto program = std::make_unique<Program>(frontend);
    const bool ended = program->Run() == RunEnd::LearnerEnded;

    if (options.state && !Print(StateReport(program->state(), ended))) return 1;
    if (options.text && !Print(TextReport(program->screen()))) return 1;
    if (options.screen || options.png || options.ppm) {
      auto frame = std::make_unique<Frame>();
      program->screen().Compose(*frame);
      if (options.screen) WritePgm(*options.screen, *frame);
      if (options.png) WritePng(*options.png, *frame, program->screen().dots(), options.colours);
      if (options.ppm) WriteWindowPpm(*options.ppm, *frame, options.window);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gaikaku-replay: %s\n", e.what());
    return 1;
  }
  return FinishOutput();
}

}  // namespace

// Whatever the input, the program ends with a message, never with an exception of its own.
int main(int argc, char** argv) {
  try {
    return Replay(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("gaikaku-replay: not enough memory for this run\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gaikaku-replay: %s\n", e.what());
  }
  return 1;
}
