// The page's picture conversion (web/page_pixels.h), built natively over SIMDe: every palette
// number in every place of the 16-pixel step to its canvas bytes, a whole lesson picture, and the
// answer whether the bytes changed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "replay/replay_frontend.h"
#include "shell/program.h"
#include "web/page_pixels.h"

namespace gaikaku {
namespace {

using Canvas = std::vector<std::uint8_t>;

Canvas NewCanvas() { return Canvas(std::size_t{kSurfaceWidth} * kSurfaceHeight * 4, 0xab); }

// The first pixel whose four bytes are not the palette colour of its number (R, G, B, 255), or "".
std::string FirstWrongPixel(const Frame& frame, const Canvas& canvas) {
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const Rgb c = kPalette[frame[i]];
    const std::array<std::uint8_t, 4> want{c.r, c.g, c.b, 255};
    for (std::size_t k = 0; k < 4; ++k) {
      if (canvas[4 * i + k] != want[k]) {
        return "pixel " + std::to_string(i) + " (palette number " + std::to_string(frame[i]) + "), byte " +
               std::to_string(k) + ": " + std::to_string(canvas[4 * i + k]) + " for " + std::to_string(want[k]);
      }
    }
  }
  return "";
}

// Every palette number at every place of a step of 16, beside every other: pixel i has number
// (i + i / 16 + i / 256) % 16, so each step holds all 16 numbers, each step's order is shifted
// from its neighbour's, and no pixel repeats its neighbour.
std::unique_ptr<Frame> EveryNumberEverywhere() {
  auto frame = std::make_unique<Frame>();
  for (std::size_t i = 0; i < frame->size(); ++i) {
    (*frame)[i] = static_cast<std::uint8_t>((i + i / 16 + i / 256) % 16);
  }
  return frame;
}

std::unique_ptr<Frame> LessonFrame(std::string_view script) {
  ParsedScript parsed = ParseKeyScript(script);
  if (parsed.error) throw std::invalid_argument(parsed.error->message);
  ReplayFrontend frontend(std::move(*parsed.script));
  auto program = std::make_unique<Program>(frontend);
  program->Run();
  auto frame = std::make_unique<Frame>();
  program->screen().Compose(*frame);
  return frame;
}

TEST(PagePixels, EveryPaletteNumberInEveryPlaceOfAStep) {
  static_assert(kPalette.size() == 16);
  const auto frame = EveryNumberEverywhere();
  Canvas canvas = NewCanvas();
  EXPECT_TRUE(ConvertFrameToRgba(*frame, canvas.data(), false));
  EXPECT_EQ(FirstWrongPixel(*frame, canvas), "");
  std::array<int, 16> seen{};
  for (std::size_t i = 0; i < 256; ++i) ++seen[(*frame)[i]];
  for (int count : seen) EXPECT_EQ(count, 16);  // the frame does hold every number
}

// A whole lesson picture: the hexagon's gathering under way, with its colours, letters and text.
TEST(PagePixels, AWholeLessonPicture) {
  const auto frame = LessonFrame("4{right}{right}{up}68881xxxxxxxxxx");
  std::array<bool, 16> used{};
  for (std::uint8_t number : *frame) used[number] = true;
  int colours = 0;
  for (bool u : used) colours += u ? 1 : 0;
  ASSERT_GE(colours, 6) << "the picture shows too few colours to check";
  Canvas canvas = NewCanvas();
  EXPECT_TRUE(ConvertFrameToRgba(*frame, canvas.data(), false));
  EXPECT_EQ(FirstWrongPixel(*frame, canvas), "");
}

// Compared with the bytes there, the same picture is no change; one pixel changed anywhere (the
// first, the last, inside a step) is, and is written.
TEST(PagePixels, TellsWhetherTheBytesChanged) {
  const auto frame = LessonFrame("2{left}");
  Canvas canvas = NewCanvas();
  ASSERT_TRUE(ConvertFrameToRgba(*frame, canvas.data(), true));  // over bytes of no picture
  EXPECT_FALSE(ConvertFrameToRgba(*frame, canvas.data(), true));
  EXPECT_TRUE(ConvertFrameToRgba(*frame, canvas.data(), false));  // not compared: always "changed"
  for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{16 * 1000 + 15}, frame->size() - 1}) {
    auto other = std::make_unique<Frame>(*frame);
    (*other)[at] = static_cast<std::uint8_t>(((*other)[at] + 1) % 16);
    Canvas before = canvas;
    EXPECT_TRUE(ConvertFrameToRgba(*other, before.data(), true)) << at;
    EXPECT_EQ(FirstWrongPixel(*other, before), "") << at;
  }
}

}  // namespace
}  // namespace gaikaku
