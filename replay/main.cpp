// gaikaku-replay: runs the whole program headless against a key script and reports the end.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "replay/image_files.h"
#include "console/key_script.h"
#include "console/paper_palette.h"
#include "replay/replay_frontend.h"
#include "replay/report.h"
#include "shell/program.h"

namespace {

constexpr const char* kUsage =
    "usage: gaikaku-replay [--keys SCRIPT] [--state] [--text] [--screen FILE] [--png FILE]\n"
    "                      [--frames DIR] [--paper]\n"
    "Runs the lesson from its start with the keys of SCRIPT and reports where it stopped.\n"
    "  --keys SCRIPT   one key per character; {right} {left} {up} {down} are the cursor keys;\n"
    "                  keys inside ( ) arrive together\n"
    "  --state         print every lesson field, the last key and whether the program ended\n"
    "  --text          print the 25 rows of the text grid\n"
    "  --screen FILE   write the final picture as a PGM of palette numbers\n"
    "  --png FILE      write the final picture as a PNG\n"
    "  --frames DIR    write a PNG of the screen at every wait (0001.png, ...)\n"
    "  --paper         the PNGs of --png and --frames in the paper colours, on white\n";

struct Options {
  std::string keys;
  bool state = false;
  bool text = false;
  std::optional<std::filesystem::path> screen;
  std::optional<std::filesystem::path> png;
  std::optional<std::filesystem::path> frames;
  gaikaku::PictureColours colours = gaikaku::PictureColours::Screen;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "gaikaku-replay: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gaikaku;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--state") {
      options.state = true;
    } else if (arg == "--text") {
      options.text = true;
    } else if (arg == "--paper") {
      options.colours = PictureColours::Paper;
    } else if (arg == "--keys" || arg == "--screen" || arg == "--png" || arg == "--frames") {
      const std::optional<std::string> v = value();
      if (!v) return UsageError(std::string(arg) + " needs a value");
      if (arg == "--keys") options.keys = *v;
      if (arg == "--screen") options.screen = *v;
      if (arg == "--png") options.png = *v;
      if (arg == "--frames") options.frames = *v;
    } else {
      return UsageError("unknown argument '" + std::string(arg) + "'");
    }
  }

  ParsedScript parsed = ParseKeyScript(options.keys);
  if (parsed.error) {
    std::fprintf(stderr, "gaikaku-replay: --keys: position %zu: %s\n", parsed.error->position,
                 parsed.error->message.c_str());
    return 2;
  }

  try {
    if (options.frames) std::filesystem::create_directories(*options.frames);
    ReplayFrontend frontend(std::move(*parsed.script), options.frames, options.colours);
    auto program = std::make_unique<Program>(frontend);
    const bool ended = program->Run() == RunEnd::LearnerEnded;

    if (options.state) std::fputs(StateReport(program->state(), ended).c_str(), stdout);
    if (options.text) std::fputs(TextReport(program->screen()).c_str(), stdout);
    if (options.screen || options.png) {
      auto frame = std::make_unique<Frame>();
      program->screen().Compose(*frame);
      if (options.screen) WritePgm(*options.screen, *frame);
      if (options.png) WritePng(*options.png, *frame, options.colours);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gaikaku-replay: %s\n", e.what());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
