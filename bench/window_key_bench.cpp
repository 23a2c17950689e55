// The cost of one key through the desktop window: from its arrival to the frame presented in an
// SDL window of a classroom size, on the whole-number and on the sharp scaling path, by SDL's
// renderer (the path with a GPU) and by the program's own pixels in the window's surface (the
// path without one), beside the floor: one cold copy of the window's bytes.
//
// The real program runs with a front end of our own that does at each wait what the desktop
// front end does (compose, then WindowPicture's upload and present, or SurfacePicture::Present)
// and then hands over the next key. A timed key is pushed into the queue and its time ends once
// the next frame has been presented; on the renderer's path the time to the hand-over (texture
// uploaded, drawing commands flushed to the renderer, before the present) is kept beside it. Run
// it under an X server (scripts/bench.sh window); SDL_RENDER_DRIVER chooses the renderer (SDL's
// default, OpenGL, or "software").
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/key_scenario.h"
#include "console/frontend.h"
#include "desktop/surface_picture.h"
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

// The program's pixels in the window's surface, as the desktop shows them without a GPU: only
// the rows that changed sent (or, `whole`, the whole window each time, for comparison).
class SurfaceKeyFrontend final : public Frontend {
 public:
  SurfaceKeyFrontend(benchmark::State& bench, SDL_Window* window, PictureLayout layout, Scenario scenario,
                     bool whole, std::vector<double>& samples)
      : keys_(bench, scenario, kPolygonLessons[3], samples), window_(window), picture_(window),
        layout_(layout), whole_(whole) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    view.screen().Compose(*frame_);
    picture_.Present(*frame_, layout_);
    if (whole_) SDL_UpdateWindowSurface(window_);
    keys_.FrameDone();
    SDL_PumpEvents();
    return keys_.Send(keys_.Next(), keys);
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }

 private:
  ScenarioKeys keys_;
  SDL_Window* window_;
  SurfacePicture picture_;
  PictureLayout layout_;
  bool whole_;
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
};

void Summarise(benchmark::State& bench, const std::vector<double>& samples) {
  if (samples.empty()) return;
  const double median = Percentile(samples, 0.5);
  const double p99 = Percentile(samples, 0.99);
  bench.counters["median_us"] = median * 1e6;
  bench.counters["p99_us"] = p99 * 1e6;
  bench.counters["median_frac60Hz"] = median / kFrameSeconds;
  bench.counters["p99_frac60Hz"] = p99 / kFrameSeconds;
}

std::string FitLabel(const PictureLayout& layout) {
  return std::string(layout.fit.kind == ScaleKind::Whole ? "whole " : "sharp ") + std::to_string(layout.fit.width) +
         "x" + std::to_string(layout.fit.height) + " (" + std::to_string(layout.fit.wholeScale) + "x)";
}

void SurfaceKey(benchmark::State& bench, WindowSize size, Scenario scenario, bool whole) {
  SDL_Window* window = SDL_CreateWindow("gaikaku-bench", 0, 0, size.width, size.height, 0);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    bench.SkipWithError(SDL_GetError());
    if (window != nullptr) SDL_DestroyWindow(window);
    return;
  }
  {
    Size output;
    SDL_GetWindowSizeInPixels(window, &output.width, &output.height);
    const PictureLayout layout = LayOutPicture(output);
    bench.SetLabel(FitLabel(layout) + (whole ? ", surface, whole window" : ", surface, changed rows"));
    std::vector<double> samples;
    SurfaceKeyFrontend frontend(bench, window, layout, scenario, whole, samples);
    std::make_unique<Program>(frontend)->Run();
    Summarise(bench, samples);
  }
  SDL_DestroyWindow(window);
}

// One copy of a window's bytes (width x height x 4) from memory not in any cache to memory not in
// any cache: the least any way of putting a new picture into the window's pixels costs.
void ColdCopy(benchmark::State& bench, WindowSize size) {
  const std::size_t bytes = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4;
  std::vector<std::uint8_t> from(bytes, 1);
  std::vector<std::uint8_t> to(bytes, 2);
  std::vector<std::uint8_t> flush(std::size_t{64} << 20, 3);  // larger than the caches
  std::vector<double> samples;
  for (auto _ : bench) {
    for (std::size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<std::uint8_t>(flush[i] + 1);
    const auto start = ScenarioKeys::Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    const double seconds = std::chrono::duration<double>(ScenarioKeys::Clock::now() - start).count();
    bench.SetIterationTime(seconds);
    samples.push_back(seconds);
    from[samples.size() % bytes] ^= 1;
  }
  bench.SetLabel(std::to_string(bytes) + " bytes");
  Summarise(bench, samples);
}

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
    bench.SetLabel(FitLabel(layout) + ", " + info.name);
    std::vector<double> samples;
    std::vector<double> handovers;
    WindowKeyFrontend frontend(bench, picture, layout, scenario, renderer, samples, handovers);
    std::make_unique<Program>(frontend)->Run();
    Summarise(bench, samples);
    if (!handovers.empty()) {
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
      for (const bool whole : {false, true}) {
        const std::string surface = std::string(whole ? "WindowSurfaceWhole/" : "WindowSurface/") +
                                    name.substr(std::string("WindowKey/").size());
        benchmark::RegisterBenchmark(surface.c_str(), [size, scenario, whole](benchmark::State& bench) {
          SurfaceKey(bench, size, scenario, whole);
        })->UseManualTime()->Unit(benchmark::kMicrosecond);
      }
    }
  }
  for (const WindowSize size : kSizes) {
    const std::string name = "ColdCopy/" + std::to_string(size.width) + "x" + std::to_string(size.height);
    benchmark::RegisterBenchmark(name.c_str(), [size](benchmark::State& bench) { ColdCopy(bench, size); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace
}  // namespace gaikaku

int main(int argc, char** argv) {
  // A window's surface is the X server's image of the window, with no renderer behind it, as
  // the desktop has it without a GPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
