// The teacher page's thumbnails: the program's core run over a pupil's key script to its end,
// exactly as the replay tool runs it, giving the picture and where the lesson stands. One module
// serves every seat: each call runs one script from the program's start.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/frontend.h"
#include "console/key_script.h"
#include "console/palette.h"
#include "console/surface.h"
#include "replay/replay_frontend.h"
#include "shell/program.h"

namespace gaikaku {
namespace {

// The replay tool's window (ReplayPlatform: 640 x 400, the script's items at the waits), with
// no files written.
class ThumbFrontend final : public Frontend {
 public:
  explicit ThumbFrontend(KeyScript script)
      : platform_(std::move(script)), session_(platform_), frontend_(session_, platform_) {
    session_.Resize({.output = {kSurfaceWidth, kSurfaceHeight}});
  }
  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    return frontend_.WaitForKey(view, keys);
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override { return frontend_.CollectKeys(keys); }
  std::optional<HistoryRequest> TakeHistoryRequest() override { return frontend_.TakeHistoryRequest(); }

 private:
  ReplayPlatform platform_;
  WindowSession session_;
  SessionFrontend frontend_;
};

// Where the lesson stands, as the page's record tells it: the phase and the polygon's sides.
enum Info { kPhase, kSides, kEnded, kInfoCount };

}  // namespace
}  // namespace gaikaku

extern "C" {

// 0 when `length` bytes at `script` are a script in the replay tool's notation, else the 1-based
// position of its fault.
EMSCRIPTEN_KEEPALIVE int gaikaku_thumb_check(const char* script, int length) {
  const gaikaku::ParsedScript parsed = gaikaku::ParseKeyScript(std::string_view(script, static_cast<std::size_t>(length)));
  return parsed.error ? static_cast<int>(parsed.error->position) : 0;
}

// Runs the script from the program's start to its end and writes the final picture's palette
// numbers into `frame` (640 x 400 bytes, row by row) and into `info` the phase (0 menu, 1
// editing, 2 gathering, 3 end prompt), the polygon's sides (0 at the menu) and 1 when the run
// ended. 0 when done; the fault's position for a script that is not valid notation (nothing
// written); -1 when the run failed (out of memory).
EMSCRIPTEN_KEEPALIVE int gaikaku_thumb_run(const char* script, int length, std::uint8_t* frame, int* info) {
  using namespace gaikaku;
  ParsedScript parsed = ParseKeyScript(std::string_view(script, static_cast<std::size_t>(length)));
  if (parsed.error) return static_cast<int>(parsed.error->position);
  try {
    ThumbFrontend frontend(std::move(*parsed.script));
    auto program = std::make_unique<Program>(frontend);
    const bool ended = program->Run() == RunEnd::LearnerEnded;
    auto composed = std::make_unique<Frame>();
    program->screen().Compose(*composed);
    std::copy(composed->begin(), composed->end(), frame);
    const LessonPhase& phase = program->phase();
    info[kPhase] = static_cast<int>(phase.phase);
    info[kSides] = phase.row != nullptr && phase.phase != Phase::Menu ? phase.row->sides : 0;
    info[kEnded] = ended ? 1 : 0;
  } catch (...) {
    return -1;
  }
  return 0;
}

// The palette: 16 colours of 3 bytes (red, green, blue) into `rgb`.
EMSCRIPTEN_KEEPALIVE void gaikaku_thumb_palette(std::uint8_t* rgb) {
  for (std::size_t i = 0; i < gaikaku::kPalette.size(); ++i) {
    rgb[3 * i] = gaikaku::kPalette[i].r;
    rgb[3 * i + 1] = gaikaku::kPalette[i].g;
    rgb[3 * i + 2] = gaikaku::kPalette[i].b;
  }
}

}  // extern "C"
