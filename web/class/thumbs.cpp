// The teacher page's thumbnails: the program's core run over a pupil's key script to its end,
// exactly as the replay tool runs it, giving the picture and where the lesson stands. One module
// serves every seat; each seat's run waits, in a fiber of its own, where its script ran out, and
// goes on from there when the script grows.
#include <emscripten/emscripten.h>
#include <emscripten/fiber.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "console/frontend.h"
#include "console/key_script.h"
#include "console/palette.h"
#include "console/surface.h"
#include "replay/replay_frontend.h"
#include "shell/program.h"
#include "web/class/thumb_seat.h"
#include "window/headless_platform.h"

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
enum Info { kPhase, kSides, kEnded, kFromStart, kInfoCount };

// The replay's window for a run that waits for more of its script: where the replay tool's
// window stops the run (a wait with nothing more to give), this one gives the caller back its
// turn, and hands the groups added meanwhile when the run goes on.
//
// Going on is the run from the start over the longer script, exactly: the replay's window hands
// a wait's next group at the wait's first look (not blocking), this one at the blocking look
// that follows it; between the two the session only found no typed key, no history step and no
// drag step, which changes nothing, and the ticks after a look do nothing on a clock that stays
// at 0. Except with a drag under way, whose look for a step may end it: a run that stopped so
// is not gone on with (Resumable() is false).
class GrowingPlatform final : public HeadlessPlatform {
 public:
  explicit GrowingPlatform(KeyScript script)
      : HeadlessPlatform("thumbnails save no pictures"), script_(std::move(script)) {}

  // The caller's turn: called where the script ran out, returns when the run may go on.
  void SetYield(void (*yield)(void*), void* to) {
    yield_ = yield;
    yieldTo_ = to;
  }
  // The script grows: its first groups are those given so far (the caller checked).
  void Grow(KeyScript script) { script_ = std::move(script); }
  // The run should end at its next look (InputUsedUp, as the replay tool's would).
  void Stop() { stop_ = true; }
  const KeyScript& script() const { return script_; }
  bool Resumable() const { return resumable_; }

  std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                   std::optional<std::uint64_t> /*deadline*/) override {
    if (!block) {
      waitStartedEmpty_ = next_ == script_.groups.size();
      dragAtWaitStart_ = session.Dragging();
    }
    for (;;) {
      if (stop_) return RunEnd::InputUsedUp;
      if (next_ < script_.groups.size()) {
        for (const ScriptItem& item : script_.groups[next_]) HandItem(session, item);
        ++next_;
        waitStartedEmpty_ = false;
        return std::nullopt;
      }
      if (!block) return std::nullopt;
      resumable_ = !(waitStartedEmpty_ && dragAtWaitStart_);
      yield_(yieldTo_);
    }
  }

 private:
  KeyScript script_;
  std::size_t next_ = 0;
  bool stop_ = false;
  bool resumable_ = true;
  bool waitStartedEmpty_ = false;
  bool dragAtWaitStart_ = false;
  void (*yield_)(void*) = nullptr;
  void* yieldTo_ = nullptr;
};

// One seat's run: the program over its script in a fiber of its own, between the caller's turns
// waiting where the script ran out.
class SeatRun final : public Frontend {
 public:
  static constexpr std::size_t kStackBytes = std::size_t{256} << 10;
  static constexpr std::size_t kUnwindBytes = std::size_t{64} << 10;

  explicit SeatRun(KeyScript script)
      : platform_(std::move(script)), session_(platform_), frontend_(session_, platform_),
        stack_(kStackBytes), unwind_(kUnwindBytes), callerUnwind_(kUnwindBytes) {
    session_.Resize({.output = {kSurfaceWidth, kSurfaceHeight}});
    program_ = std::make_unique<Program>(*this);
    platform_.SetYield(&SeatRun::Yield, this);
    emscripten_fiber_init(&fiber_, &SeatRun::Enter, this, stack_.data(), stack_.size(), unwind_.data(), unwind_.size());
  }
  SeatRun(const SeatRun&) = delete;
  SeatRun& operator=(const SeatRun&) = delete;
  // A run still waiting is ended first, so that its fiber unwinds.
  ~SeatRun() {
    if (!finished_) {
      platform_.Stop();
      Resume();
    }
  }

  // Runs until the script runs out (or the program ends).
  void Resume() {
    emscripten_fiber_init_from_current_context(&caller_, callerUnwind_.data(), callerUnwind_.size());
    emscripten_fiber_swap(&caller_, &fiber_);
  }
  // Whether the script may grow to `longer`: the groups given so far are its first.
  bool GrowsTo(const KeyScript& longer) const {
    const auto& now = platform_.script().groups;
    return (finished_ || platform_.Resumable()) && !failed_ && longer.groups.size() >= now.size() &&
           std::equal(now.begin(), now.end(), longer.groups.begin());
  }
  void Grow(KeyScript longer) { platform_.Grow(std::move(longer)); }

  bool failed() const { return failed_; }
  bool ended() const { return ended_; }
  const Program& program() const { return *program_; }

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    return frontend_.WaitForKey(view, keys);
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override { return frontend_.CollectKeys(keys); }
  std::optional<HistoryRequest> TakeHistoryRequest() override { return frontend_.TakeHistoryRequest(); }

 private:
  static void Enter(void* self) {
    auto& run = *static_cast<SeatRun*>(self);
    try {
      run.ended_ = run.program_->Run() == RunEnd::LearnerEnded;
    } catch (...) {
      run.failed_ = true;
    }
    run.finished_ = true;
    // A fiber's entry never returns: it gives the caller its last turn and is not resumed.
    for (;;) Yield(self);
  }
  static void Yield(void* self) {
    auto& run = *static_cast<SeatRun*>(self);
    emscripten_fiber_swap(&run.fiber_, &run.caller_);
  }

  GrowingPlatform platform_;
  WindowSession session_;
  SessionFrontend frontend_;
  std::unique_ptr<Program> program_;
  std::vector<std::uint8_t> stack_;
  std::vector<std::uint8_t> unwind_;
  std::vector<std::uint8_t> callerUnwind_;
  emscripten_fiber_t fiber_{};
  emscripten_fiber_t caller_{};
  bool finished_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

void WriteInfo(const Program& program, bool ended, bool fromStart, int* info) {
  const LessonPhase& phase = program.phase();
  info[kPhase] = static_cast<int>(phase.phase);
  info[kSides] = phase.row != nullptr && phase.phase != Phase::Menu ? phase.row->sides : 0;
  info[kEnded] = ended ? 1 : 0;
  info[kFromStart] = fromStart ? 1 : 0;
}

}  // namespace

// A seat of the teacher's page: its run, kept between the scripts it is given.
struct Seat {
  std::unique_ptr<SeatRun> run;
};

const Program* SeatProgram(const Seat& seat) { return seat.run ? &seat.run->program() : nullptr; }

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
    WriteInfo(*program, ended, true, info);
  } catch (...) {
    return -1;
  }
  return 0;
}

// A seat's run, kept between calls of gaikaku_thumb_seat_run; nullptr when out of memory.
EMSCRIPTEN_KEEPALIVE gaikaku::Seat* gaikaku_thumb_seat_new() {
  try {
    return new gaikaku::Seat;
  } catch (...) {
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE void gaikaku_thumb_seat_free(gaikaku::Seat* seat) { delete seat; }

// As gaikaku_thumb_run, for a seat whose script grows: the seat's run goes on from where its last
// script ran out when the new one begins with the groups of that one, and starts again otherwise
// (a batch that rewrote keys already taken, another pupil on the seat). `info` also gets, fourth,
// 1 when the run started from the program's start.
EMSCRIPTEN_KEEPALIVE int gaikaku_thumb_seat_run(gaikaku::Seat* seat, const char* script, int length, std::uint8_t* frame,
                                                int* info) {
  using namespace gaikaku;
  ParsedScript parsed = ParseKeyScript(std::string_view(script, static_cast<std::size_t>(length)));
  if (parsed.error) return static_cast<int>(parsed.error->position);
  try {
    const bool fromStart = !seat->run || !seat->run->GrowsTo(*parsed.script);
    if (fromStart) {
      seat->run.reset();
      seat->run = std::make_unique<SeatRun>(std::move(*parsed.script));
    } else {
      seat->run->Grow(std::move(*parsed.script));
    }
    seat->run->Resume();
    if (seat->run->failed()) {
      seat->run.reset();
      return -1;
    }
    auto composed = std::make_unique<Frame>();
    seat->run->program().screen().Compose(*composed);
    std::copy(composed->begin(), composed->end(), frame);
    WriteInfo(seat->run->program(), seat->run->ended(), fromStart, info);
  } catch (...) {
    seat->run.reset();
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
