// The cost of one key through the desktop window: from its arrival to the frame presented in an
// SDL window of a classroom size, on the whole-number and on the sharp scaling path.
//
// The real program runs with a front end of our own that does at each wait what the desktop
// front end does (compose, convert into the texture, WindowPicture::Present) and then hands over
// the next key. A timed key is pushed into the queue and its time ends once the next frame has
// been presented; the time to the hand-over (texture uploaded, drawing commands flushed to the
// renderer, before the present) is kept beside it. Run it under an X server (scripts/bench.sh
// window); SDL_RENDER_DRIVER chooses the renderer (SDL's default, OpenGL, or "software").
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/key_scenario.h"
#include "console/frontend.h"
#include "desktop/window_picture.h"
#include "lesson/polygon_lesson.h"
#include "shell/program.h"

namespace gaikaku {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

struct WindowSize {
  int width, height;
};

constexpr WindowSize kSizes[] = {
    {1280, 800},   // whole-number 2x
    {1920, 1200},  // whole-number 3x
    {1024, 768},   // sharp: 2x, reduced to 1024 x 640
    {1366, 768},   // sharp: 2x, reduced to 1228 x 768
    {1920, 1080},  // sharp: 3x, reduced to 1728 x 1080
};

class WindowKeyFrontend final : public Frontend {
 public:
  WindowKeyFrontend(benchmark::State& bench, WindowPicture& picture, PictureLayout layout,
                    Scenario scenario, SDL_Renderer* renderer, std::vector<double>& samples,
                    std::vector<double>& handovers)
      : keys_(bench, scenario, kPolygonLessons[3], samples), picture_(picture), layout_(layout),
        renderer_(renderer), handovers_(handovers) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    view.screen().Compose(*frame_);
    picture_.Upload(*frame_);
    picture_.Draw(layout_);
    SDL_RenderFlush(renderer_);
    const auto handedOver = ScenarioKeys::Clock::now();
    SDL_RenderPresent(renderer_);
    if (keys_.FrameDone()) handovers_.push_back(keys_.SinceSent(handedOver));
    SDL_PumpEvents();  // as the window does while it waits; keeps the X connection serviced
    return keys_.Send(keys_.Next(), keys);
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }

 private:
  ScenarioKeys keys_;  // in the hexagon, the lesson with the most to draw
  WindowPicture& picture_;
  PictureLayout layout_;
  SDL_Renderer* renderer_;
  std::vector<double>& handovers_;
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
};

void WindowKey(benchmark::State& bench, WindowSize size, Scenario scenario) {
  SDL_Window* window = SDL_CreateWindow("gaikaku-bench", 0, 0, size.width, size.height, 0);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr) {
    bench.SkipWithError(SDL_GetError());
    if (window != nullptr) SDL_DestroyWindow(window);
    return;
  }
  {
    WindowPicture picture(renderer);
    const PictureLayout layout = LayOutPicture(picture.output());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    bench.SetLabel(std::string(layout.fit.kind == ScaleKind::Whole ? "whole " : "sharp ") +
                   std::to_string(layout.fit.width) + "x" + std::to_string(layout.fit.height) +
                   " (" + std::to_string(layout.fit.wholeScale) + "x), " + info.name);
    std::vector<double> samples;
    std::vector<double> handovers;
    WindowKeyFrontend frontend(bench, picture, layout, scenario, renderer, samples, handovers);
    std::make_unique<Program>(frontend)->Run();
    if (!samples.empty()) {
      const double median = Percentile(samples, 0.5);
      const double p99 = Percentile(samples, 0.99);
      bench.counters["median_us"] = median * 1e6;
      bench.counters["p99_us"] = p99 * 1e6;
      bench.counters["median_frac60Hz"] = median / kFrameSeconds;
      bench.counters["p99_frac60Hz"] = p99 / kFrameSeconds;
      bench.counters["handover_median_us"] = Percentile(handovers, 0.5) * 1e6;
      bench.counters["handover_p99_us"] = Percentile(handovers, 0.99) * 1e6;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

void RegisterWindowKeys() {
  for (const Scenario scenario : {Scenario::EditMove, Scenario::GatherStep}) {
    for (const WindowSize size : kSizes) {
      const std::string name = std::string("WindowKey/") +
                               (scenario == Scenario::EditMove ? "edit_move/" : "gather_step/") +
                               std::to_string(size.width) + "x" + std::to_string(size.height);
      benchmark::RegisterBenchmark(name.c_str(), [size, scenario](benchmark::State& bench) {
        WindowKey(bench, size, scenario);
      })->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
  }
}

}  // namespace
}  // namespace gaikaku

int main(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  gaikaku::RegisterWindowKeys();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
