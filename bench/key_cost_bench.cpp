// The cost of one key, from its arrival to a window frame ready to show, through the real program.
//
// A front end of our own runs the program and hands it one key per wait. A timed key is pushed into
// the queue, and its time ends at the next wait, once the screen has been composed (text over
// graphics) and converted to ARGB8888 window pixels: the whole redraw the learner waits for.
// Keys that only lead to the measured situation (menu choice, end of editing, end prompt) are
// delivered but not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/key_scenario.h"
#include "console/frontend.h"
#include "window/headless_platform.h"
#include "window/palette_pixels.h"
#include "window/picture_fit.h"
#include "window/sharp_reduction.h"
#include "window/window_session.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"
#include "shell/program.h"

namespace gaikaku {

// The window pixels one frame becomes.
using ArgbFrame = std::array<std::uint32_t, kSurfaceWidth * kSurfaceHeight>;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Where slot A stands when the timed keys begin: on the surface, or this far to the right.
struct Placement {
  const char* name;
  float offset;
};

constexpr Placement kPlacements[] = {
    {"on_surface", 0.0F},
    {"far_5000px", 5000.0F},          // thousands of pixels off: 500 presses of cursor right
    {"remote_1e9px", 1.0e9F},         // beyond the rasteriser's exact-stepping range: clipped first
};

class KeyCostFrontend final : public Frontend {
 public:
  KeyCostFrontend(benchmark::State& bench, const PolygonLesson& row, Scenario scenario,
                  float offset, std::vector<double>& samples)
      : keys_(bench, scenario, row, samples), offset_(offset) {}

  // The state that the scenario sets up directly (a vertex far off): the program's own.
  void SetUp(LessonState& state) { state_ = &state; }

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    view.screen().Compose(*frame_);
    ConvertFrame<Argb>(*frame_, pixels_->data(), kSurfaceWidth * 4);
    benchmark::DoNotOptimize(pixels_->data());
    benchmark::ClobberMemory();
    keys_.FrameDone();
    // The vertex goes off once the lesson's editing screen is up, before the first timed key.
    const ScenarioKey next = keys_.Next();
    if (next.editingShown) MoveSlotAOff();
    return keys_.Send(next, keys);
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }

 private:
  // The same value that offset / 10 presses of cursor right give: whole multiples of ten stay
  // exact in single precision at these sizes.
  void MoveSlotAOff() { state_->AX = Store(static_cast<double>(state_->AX) + offset_); }

  ScenarioKeys keys_;
  LessonState* state_ = nullptr;
  float offset_;
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
  std::unique_ptr<ArgbFrame> pixels_ = std::make_unique<ArgbFrame>();
};

void KeyCost(benchmark::State& bench, const PolygonLesson& row, Scenario scenario, float offset) {
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(bench.max_iterations));
  KeyCostFrontend frontend(bench, row, scenario, offset, samples);
  auto program = std::make_unique<Program>(frontend);
  frontend.SetUp(program->state());
  program->Run();
  if (samples.empty()) return;
  const double median = Percentile(samples, 0.5);
  const double p99 = Percentile(samples, 0.99);
  bench.counters["median_us"] = median * 1e6;
  bench.counters["p99_us"] = p99 * 1e6;
  bench.counters["max_us"] = Percentile(samples, 1.0) * 1e6;
  bench.counters["median_frac60Hz"] = median / kFrameSeconds;
  bench.counters["p99_frac60Hz"] = p99 / kFrameSeconds;
}

// Keeps a copy of the screen at the first editing wait of a lesson, for timing its pieces.
class SnapshotFrontend final : public Frontend {
 public:
  explicit SnapshotFrontend(const PolygonLesson& row) : row_(row) {}
  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    if (waits_++ == 1) {
      *snapshot_ = view.screen();
      return RunEnd::InputUsedUp;
    }
    keys.Push(row_.menuKey);
    return std::nullopt;
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }
  const Screen& snapshot() const { return *snapshot_; }

 private:
  const PolygonLesson& row_;
  int waits_ = 0;
  std::unique_ptr<Screen> snapshot_ = std::make_unique<Screen>();
};

std::unique_ptr<Screen> LessonScreen(const PolygonLesson& row) {
  SnapshotFrontend frontend(row);
  std::make_unique<Program>(frontend)->Run();
  return std::make_unique<Screen>(frontend.snapshot());
}

// The pieces of one redraw on their own, with the hexagon's first screen.
void PartClear(benchmark::State& bench) {
  auto screen = LessonScreen(kPolygonLessons[3]);
  for (auto _ : bench) {
    screen->Clear();
    benchmark::ClobberMemory();
  }
}

void PartCompose(benchmark::State& bench) {
  auto screen = LessonScreen(kPolygonLessons[3]);
  auto frame = std::make_unique<Frame>();
  for (auto _ : bench) {
    screen->Compose(*frame);
    benchmark::DoNotOptimize(frame->data());
    benchmark::ClobberMemory();
  }
}

void PartToArgb(benchmark::State& bench) {
  auto screen = LessonScreen(kPolygonLessons[3]);
  auto frame = std::make_unique<Frame>();
  screen->Compose(*frame);
  auto pixels = std::make_unique<ArgbFrame>();
  for (auto _ : bench) {
    ConvertFrame<Argb>(*frame, pixels->data(), kSurfaceWidth * 4);
    benchmark::DoNotOptimize(pixels->data());
    benchmark::ClobberMemory();
  }
}

// The sharp reduction of a lesson's frame to a classroom screen's fit, as gaikaku.exe draws it.
void PartSharpReduction(benchmark::State& bench, int width, int height) {
  auto screen = LessonScreen(kPolygonLessons[3]);
  auto frame = std::make_unique<Frame>();
  screen->Compose(*frame);
  const SharpReduction reduction(FitPicture(width, height));
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(reduction.fit().width) *
                                    static_cast<std::size_t>(reduction.fit().height));
  for (auto _ : bench) {
    ReduceToArgb(reduction, *frame, pixels, static_cast<std::size_t>(reduction.fit().width), {0, reduction.fit().height});
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

// One step back through a history of `count` keys (the hexagon, its vertex moved right and left
// in turn, then gathered half way): from the request at a wait to the next wait's frame ready to
// show, the moment re-created from the history's keys.
class HistoryBackFrontend final : public Frontend {
 public:
  explicit HistoryBackFrontend(benchmark::State& bench) : bench_(bench) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& /*keys*/) override {
    if (asked_) {
      view.screen().Compose(*frame_);
      ConvertFrame<Argb>(*frame_, pixels_->data(), kSurfaceWidth * 4);
      benchmark::DoNotOptimize(pixels_->data());
      const auto seconds = std::chrono::duration<double>(Clock::now() - start_).count();
      bench_.SetIterationTime(seconds);
      return RunEnd::InputUsedUp;
    }
    asked_ = true;
    start_ = Clock::now();
    return std::nullopt;  // no key: the request below
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }
  std::optional<HistoryRequest> TakeHistoryRequest() override { return HistoryRequest{}; }

 private:
  using Clock = std::chrono::steady_clock;
  benchmark::State& bench_;
  bool asked_ = false;
  Clock::time_point start_;
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
  std::unique_ptr<ArgbFrame> pixels_ = std::make_unique<ArgbFrame>();
};

void HistoryBack(benchmark::State& bench, std::size_t count) {
  std::vector<Key> keys = {Key{'4'}};
  while (keys.size() + 13 < count) keys.push_back(keys.size() % 2 == 1 ? kKeyRight : kKeyLeft);
  keys.push_back(Key{'1'});
  while (keys.size() < count) keys.push_back(Key{'x'});
  for (auto _ : bench) {
    HistoryBackFrontend frontend(bench);
    auto program = std::make_unique<Program>(frontend);
    if (program->StartAt(keys)) {
      bench.SkipWithError("the history makes no moment");
      return;
    }
    program->Run();
  }
  bench.counters["keys"] = static_cast<double>(count);
}

// The window session at a wait: the screen composed and compared with the one on show, and
// presented (converted to window pixels, as the desktop's texture upload does) only when it
// changed. `changes`: whether every wait brings a new picture.
class ConvertingPlatform final : public HeadlessPlatform {
 public:
  ConvertingPlatform() : HeadlessPlatform("") {}

  std::optional<RunEnd> TakeEvents(WindowSession&, bool, std::optional<std::uint64_t>) override {
    return std::nullopt;
  }
  void Present(const Frame& frame, const PictureLayout& /*layout*/) override {
    ConvertFrame<Argb>(frame, pixels_->data(), kSurfaceWidth * 4);
    benchmark::DoNotOptimize(pixels_->data());
  }

 private:
  std::unique_ptr<ArgbFrame> pixels_ = std::make_unique<ArgbFrame>();
};

class ScreenView final : public ProgramView {
 public:
  Screen screen_model;
  const Screen& screen() const override { return screen_model; }
  MovableVertices Movable() const override { return {}; }
};

void SessionWait(benchmark::State& bench, bool changes) {
  ConvertingPlatform platform;
  auto session = std::make_unique<WindowSession>(platform);
  auto view = std::make_unique<ScreenView>();
  view->screen_model.Locate(24, 5);
  view->screen_model.Print("多角形の外角の和");
  session->AtWait(*view);
  int n = 0;
  for (auto _ : bench) {
    if (changes) view->screen_model.DrawLine({0, 0}, {639, static_cast<float>(n++ % 400)}, n % 15 + 1);
    session->AtWait(*view);
  }
}

void RegisterKeyCosts() {
  benchmark::RegisterBenchmark("SessionWait/unchanged_screen", [](benchmark::State& b) { SessionWait(b, false); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("SessionWait/changed_screen", [](benchmark::State& b) { SessionWait(b, true); })
      ->Unit(benchmark::kMicrosecond);
  for (const std::size_t count : {std::size_t{1000}, std::size_t{20000}}) {
    benchmark::RegisterBenchmark(("HistoryBack/" + std::to_string(count) + "_keys").c_str(),
                                 [count](benchmark::State& bench) { HistoryBack(bench, count); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Part/clear_screen", PartClear)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Part/compose_text_over_graphics", PartCompose)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Part/argb8888_through_palette", PartToArgb)
      ->Unit(benchmark::kMicrosecond);
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1366, 768}, std::pair{1920, 1080}}) {
    benchmark::RegisterBenchmark(
        ("Part/sharp_reduction/" + std::to_string(width) + "x" + std::to_string(height)).c_str(),
        [width, height](benchmark::State& bench) { PartSharpReduction(bench, width, height); })
        ->Unit(benchmark::kMicrosecond);
  }
  constexpr const char* kLessonNames[] = {"triangle", "quadrilateral", "pentagon", "hexagon"};
  for (const Scenario scenario : {Scenario::EditMove, Scenario::GatherStep}) {
    for (std::size_t i = 0; i < kPolygonLessons.size(); ++i) {
      for (const Placement& placement : kPlacements) {
        const std::string name = std::string("KeyCost/") +
                                 (scenario == Scenario::EditMove ? "edit_move/" : "gather_step/") +
                                 kLessonNames[i] + "/" + placement.name;
        const PolygonLesson& row = kPolygonLessons[i];
        const float offset = placement.offset;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&row, scenario, offset](benchmark::State& bench) {
                                       KeyCost(bench, row, scenario, offset);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

}  // namespace
}  // namespace gaikaku

int main(int argc, char** argv) {
  gaikaku::RegisterKeyCosts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
