// PNG files without a library: read back by libpng, an outside reader, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/paper_palette.h"
#include "console/palette.h"
#include "console/png_image.h"
#include "tests/recording_console.h"
#include "tests/replay_run.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

// The device pixels whose colour is not the palette colour of their picture pixel, or -1 when
// libpng cannot read the file or its size is wrong.
long WrongPixels(const Frame& frame, int scale, PictureColours colours = PictureColours::Screen) {
  const std::vector<std::uint8_t> bytes = EncodePng(frame, scale, colours);
  const testing::DecodedPng png = testing::DecodePng(std::string(bytes.begin(), bytes.end()));
  if (png.width != 640U * static_cast<unsigned>(scale) || png.height != 400U * static_cast<unsigned>(scale)) {
    return -1;
  }
  long wrong = 0;
  for (std::uint32_t y = 0; y < png.height; ++y) {
    for (std::uint32_t x = 0; x < png.width; ++x) {
      const Rgb want = PaletteFor(colours)[PaletteIndex(
          testing::PixelAt(frame, static_cast<int>(x) / scale, static_cast<int>(y) / scale))];
      const std::uint8_t* got = &png.rgb[(static_cast<std::size_t>(y) * png.width + x) * 3];
      if (got[0] != want.r || got[1] != want.g || got[2] != want.b) ++wrong;
    }
  }
  return wrong;
}

// The picture at the wait where the script runs out.
std::unique_ptr<Frame> LessonFrame(std::string_view script) {
  auto console = std::make_unique<testing::RecordingConsole>();
  LessonState state{};
  console->Type(script);
  testing::RunProgram(*console, state);
  auto frame = std::make_unique<Frame>();
  console->screen().Compose(*frame);
  return frame;
}

// Pictures that the compressor meets in different ways: lesson frames (runs, rows repeated,
// glyphs), one colour throughout (runs longer than a match, across rows), every pixel
// different from its neighbours (no match at all), noise, and numbers beyond the palette.
std::vector<std::unique_ptr<Frame>> Pictures() {
  std::vector<std::unique_ptr<Frame>> out;
  for (std::string_view script : {"", "3{right}{right}{right}88", "41xxxxxxxxxxxx", "21xxxxxxxxxxxxxxxxx"}) {
    out.push_back(LessonFrame(script));
  }
  out.push_back(std::make_unique<Frame>());
  out.back()->fill(15);
  out.push_back(std::make_unique<Frame>());
  for (std::size_t i = 0; i < out.back()->size(); ++i) {
    out.back()->at(i) = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  }
  out.push_back(std::make_unique<Frame>());
  std::mt19937 random(8);
  for (std::uint8_t& p : *out.back()) p = static_cast<std::uint8_t>(random() % 256);
  return out;
}

TEST(PngImage, ReadsBackAsThePaletteColoursOfEveryPixelAtEveryScale) {
  const auto pictures = Pictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (int scale : {1, 2, 3}) EXPECT_EQ(WrongPixels(*pictures[i], scale), 0) << "picture " << i << ", scale " << scale;
  }
  // Every scale, each with its own distances back to the row above.
  for (int scale = 4; scale <= 8; ++scale) EXPECT_EQ(WrongPixels(*pictures[2], scale), 0) << "scale " << scale;
}

// The file's chunks by type, each type's data in order of appearance.
std::map<std::string, std::vector<std::string>> Chunks(const std::vector<std::uint8_t>& png) {
  std::map<std::string, std::vector<std::string>> out;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | std::size_t{png[at + 3]};
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    out[type].emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                           png.begin() + static_cast<std::ptrdiff_t>(std::min(png.size(), at + 8 + length)));
    at += 12 + length;
  }
  return out;
}

TEST(PngImage, ThePaperPictureReadsBackInThePaperColours) {
  const auto pictures = Pictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(WrongPixels(*pictures[i], 2, PictureColours::Paper), 0) << "picture " << i;
  }
}

// Paper changes the colour table and nothing else: the same palette numbers, the same bytes.
TEST(PngImage, ThePaperPictureDiffersFromTheScreenOnlyInItsColourTable) {
  const auto frame = LessonFrame("41xxxxxxxxxxxx");
  const auto screen = Chunks(EncodePng(*frame, 2));
  const auto paper = Chunks(EncodePng(*frame, 2, PictureColours::Paper));
  EXPECT_EQ(screen, Chunks(EncodePng(*frame, 2, PictureColours::Screen)));
  for (const char* type : {"IHDR", "IDAT", "IEND"}) EXPECT_EQ(paper.at(type), screen.at(type)) << type;
  ASSERT_EQ(paper.at("PLTE").size(), 1U);
  const std::string& table = paper.at("PLTE").front();
  ASSERT_EQ(table.size(), 48U);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(static_cast<std::uint8_t>(table[3 * i]), kPaperPalette[i].r) << "colour " << i;
    EXPECT_EQ(static_cast<std::uint8_t>(table[3 * i + 1]), kPaperPalette[i].g) << "colour " << i;
    EXPECT_EQ(static_cast<std::uint8_t>(table[3 * i + 2]), kPaperPalette[i].b) << "colour " << i;
  }
}

TEST(PngImage, ALessonFrameAtTwiceItsSizeIsSmall) {
  // 1280 x 800 at four bits a pixel are 513 kB before compression; a gathering frame takes
  // about 11 kB.
  const std::size_t bytes = EncodePng(*LessonFrame("41xxxxxxxxxxxx"), 2).size();
  EXPECT_LT(bytes, 16'000U);
}

}  // namespace
}  // namespace gaikaku
