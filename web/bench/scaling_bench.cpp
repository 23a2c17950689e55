// The page's sharp scaling done by the core, for the scaling benchmark (web/test/scaling-bench->mjs):
// a frame reduced by SharpReduction into canvas bytes, and the page's own conversion of the frame
// to canvas bytes (ConvertFrameToRgba), which the browser's two-canvas scaling starts from.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "console/surface.h"
#include "web/page_pixels.h"
#include "window/picture_fit.h"
#include "window/sharp_reduction.h"

// What the benchmark works on: the frame, the reduction of the size asked for, and the bytes.
struct Bench {
  gaikaku::Frame frame{};
  std::optional<gaikaku::SharpReduction> reduction;
  std::vector<std::uint32_t> reduced;
  std::vector<std::uint32_t> whole = std::vector<std::uint32_t>(gaikaku::kSurfaceWidth * gaikaku::kSurfaceHeight);
};

extern "C" {

// A benchmark's state, made once by the page and kept by it.
EMSCRIPTEN_KEEPALIVE Bench* BenchNew() { return new Bench; }

// Where the benchmark's frame of palette numbers (640 x 400) is written before it starts.
EMSCRIPTEN_KEEPALIVE std::uint8_t* BenchFrame(Bench* bench) { return bench->frame.data(); }

// Makes the reduction of FitPicture(width, height); returns its size as width << 16 | height.
EMSCRIPTEN_KEEPALIVE int BenchFit(Bench* bench, int width, int height) {
  const gaikaku::PictureFit fit = gaikaku::FitPicture(width, height);
  bench->reduction.emplace(fit);
  bench->reduced.assign(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height), 0);
  return fit.width << 16 | fit.height;
}
EMSCRIPTEN_KEEPALIVE int BenchWholeScale(const Bench* bench) { return bench->reduction->fit().wholeScale; }

// The frame reduced to the fit's size as canvas bytes (RGBA); returns where they are.
EMSCRIPTEN_KEEPALIVE std::uint32_t* BenchReduce(Bench* bench) {
  const std::size_t width = static_cast<std::size_t>(bench->reduction->fit().width);
  bench->reduction->Reduce<gaikaku::RgbaBytes>(bench->frame, std::span(bench->reduced), width);
  return bench->reduced.data();
}

// The frame as the page's canvas bytes (640 x 400), as the page converts it; returns where.
EMSCRIPTEN_KEEPALIVE std::uint32_t* BenchConvert(Bench* bench) {
  gaikaku::ConvertFrameToRgba(bench->frame, reinterpret_cast<std::uint8_t*>(bench->whole.data()), false);
  return bench->whole.data();
}

}  // extern "C"

int main() { return 0; }
