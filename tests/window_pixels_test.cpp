// The window's own pixels: only the rows that changed are drawn and sent, and they come out as a
// whole reduction would; the status strip over the picture's bottom edge, and gone without a trace.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/font.h"
#include "console/palette.h"
#include "console/utf8.h"
#include "window/palette_pixels.h"
#include "window/picture_fit.h"
#include "window/placement.h"
#include "window/row_span.h"
#include "window/sharp_reduction.h"
#include "window/status_strip.h"
#include "window/window_pixels.h"

namespace gaikaku {
namespace {

using Pixels = std::vector<std::uint32_t>;

constexpr std::string_view kSaved = "画像を保存しました: /home/sensei/Pictures/gaikaku-2027-01-02-093015-白地.png";

Pixels Reduced(const Frame& frame, const PictureFit& fit) {
  Pixels out(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height));
  SharpReduction(fit).Reduce<Argb>(frame, out, static_cast<std::size_t>(fit.width));
  return out;
}

std::unique_ptr<Frame> Lessonish(int shift) {
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      std::uint8_t c = static_cast<std::uint8_t>(((x + shift) / 80 + y / 50) % 3);
      if ((x - shift) % 113 == 0 || y % 71 == 0) c = 15;
      (*frame)[static_cast<std::size_t>(y * kSurfaceWidth + x)] = c;
    }
  }
  return frame;
}

void Paint(Frame& frame, int top, int bottom, std::uint8_t colour) {
  for (int y = top; y < bottom; ++y) {
    for (int x = 100; x < 200; ++x) frame[static_cast<std::size_t>(y * kSurfaceWidth + x)] = colour;
  }
}

// The rows where two pictures of the fit's width differ, as one span.
RowSpan Differing(const Pixels& a, const Pixels& b, int width) {
  RowSpan span;
  const int rows = static_cast<int>(a.size()) / width;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * width + x);
      if (a[i] != b[i]) {
        span = Joined(span, {y, y + 1});
        break;
      }
    }
  }
  return span;
}

const PictureFit kFits[] = {FitPicture(1024, 768), FitPicture(1366, 768), FitPicture(1920, 1080),
                            FitPicture(1280, 800), FitPicture(640, 400), FitPicture(1000, 700)};

TEST(ChangedRows, FromTheFirstRowThatDiffersToTheLast) {
  const auto a = Lessonish(0);
  auto b = std::make_unique<Frame>(*a);
  EXPECT_TRUE(ChangedRows(*a, *b).empty());
  struct Case {
    int top, bottom;
    RowSpan want;
  };
  for (const Case& c : {Case{0, 1, {0, 1}}, Case{399, 400, {399, 400}}, Case{10, 11, {10, 11}},
                        Case{0, 400, {0, 400}}, Case{120, 313, {120, 313}}}) {
    *b = *a;
    Paint(*b, c.top, c.bottom, 9);
    EXPECT_EQ(ChangedRows(*a, *b), c.want) << c.top;
  }
  *b = *a;
  Paint(*b, 5, 6, 9);
  Paint(*b, 300, 301, 9);
  EXPECT_EQ(ChangedRows(*a, *b), (RowSpan{5, 301}));
}

// Frame rows [top, bottom) changed: every device row that changes lies in DeviceRows, and those
// rows reduced alone are the whole reduction's rows.
TEST(SharpReduction, TheDeviceRowsOfChangedFrameRowsHoldEveryChangeAndReduceAlone) {
  const auto a = Lessonish(0);
  for (const PictureFit& fit : kFits) {
    const SharpReduction reduction(fit);
    const Pixels before = Reduced(*a, fit);
    for (const RowSpan frameRows : {RowSpan{0, 1}, RowSpan{1, 2}, RowSpan{199, 200}, RowSpan{398, 399},
                                    RowSpan{399, 400}, RowSpan{0, 400}, RowSpan{107, 300}}) {
      auto b = std::make_unique<Frame>(*a);
      Paint(*b, frameRows.first, frameRows.end, 12);
      const Pixels after = Reduced(*b, fit);
      const RowSpan device = reduction.DeviceRows(frameRows);
      const RowSpan differs = Differing(before, after, fit.width);
      ASSERT_FALSE(differs.empty());
      EXPECT_LE(device.first, differs.first) << fit.width << " " << frameRows.first;
      EXPECT_GE(device.end, differs.end) << fit.width << " " << frameRows.first;
      // At most one device row either side of the enlarged rows themselves.
      const int s = fit.height / kSurfaceHeight + 1;
      EXPECT_LE(device.size(), (frameRows.size() + 2) * s) << fit.width;
      Pixels partial = before;
      reduction.Reduce<Argb>(*b, partial, static_cast<std::size_t>(fit.width), device);
      EXPECT_EQ(partial, after) << fit.width << " " << frameRows.first;
    }
    EXPECT_TRUE(reduction.DeviceRows({}).empty());
  }
}

TEST(WindowPixels, DrawsTheWholePictureFirstThenOnlyTheRowsThatChanged) {
  const auto a = Lessonish(0);
  const auto b = Lessonish(0);
  Paint(*b, 150, 250, 4);
  for (const PictureFit& fit : kFits) {
    Pixels out(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height), 0x12345678);
    WindowPixels pixels;
    pixels.Attach(fit, out.data(), static_cast<std::size_t>(fit.width));
    EXPECT_EQ(pixels.ShowFrame(*a), (RowSpan{0, fit.height})) << fit.width;
    EXPECT_EQ(out, Reduced(*a, fit));
    EXPECT_TRUE(pixels.ShowFrame(*a).empty()) << "the same frame again";
    const Pixels before = out;
    const RowSpan sent = pixels.ShowFrame(*b);
    EXPECT_EQ(out, Reduced(*b, fit)) << fit.width;
    const RowSpan differs = Differing(before, out, fit.width);
    EXPECT_LE(sent.first, differs.first);
    EXPECT_GE(sent.end, differs.end);
    EXPECT_LE(sent.size(), differs.size() + 2) << fit.width;
    // Attached anew (a new surface): drawn whole again.
    pixels.Attach(fit, out.data(), static_cast<std::size_t>(fit.width));
    EXPECT_EQ(pixels.ShowFrame(*b), (RowSpan{0, fit.height}));
  }
}

bool Has(const Pixels& out, const PictureFit& fit, RowSpan rows, std::uint32_t word) {
  for (int y = rows.first; y < rows.end; ++y) {
    for (int x = 0; x < fit.width; ++x) {
      if (out[static_cast<std::size_t>(y * fit.width + x)] == word) return true;
    }
  }
  return false;
}

TEST(WindowPixels, TheStripCoversItsRowsAloneAndGoesWithoutATrace) {
  const auto a = Lessonish(0);
  auto b = std::make_unique<Frame>(*a);
  Paint(*b, 0, 400, 4);  // a change that reaches into the strip
  for (const PictureFit& fit : kFits) {
    Pixels out(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height));
    WindowPixels pixels;
    pixels.Attach(fit, out.data(), static_cast<std::size_t>(fit.width));
    pixels.ShowFrame(*a);
    const Pixels plain = out;
    const RowSpan strip = LayOutStrip(kSaved, fit).rows;
    EXPECT_EQ(pixels.ShowStatus(kSaved), strip) << fit.width;
    EXPECT_EQ(pixels.strip(), strip);
    EXPECT_EQ(strip.end, fit.height) << "over the bottom edge";
    EXPECT_EQ(Differing(plain, out, fit.width), strip) << fit.width;
    EXPECT_TRUE(Has(out, fit, strip, Argb(kStripGround)));
    EXPECT_TRUE(Has(out, fit, strip, Argb(kStripInk)));
    EXPECT_TRUE(pixels.ShowStatus(kSaved).empty()) << "the same text again";
    // A frame changed under the strip: the picture anew, the strip still over it.
    pixels.ShowFrame(*b);
    Pixels withStrip = Reduced(*b, fit);
    DrawStrip(kSaved, fit, withStrip, static_cast<std::size_t>(fit.width), Argb(kStripGround), Argb(kStripInk));
    EXPECT_EQ(out, withStrip) << fit.width;
    EXPECT_EQ(pixels.ShowStatus(""), strip);
    EXPECT_EQ(out, Reduced(*b, fit)) << "gone without a trace at " << fit.width;
    EXPECT_TRUE(pixels.strip().empty());
  }
}

TEST(WindowPixels, AStatusBeforeTheFirstFrameComesWithIt) {
  const PictureFit fit = FitPicture(1366, 768);
  Pixels out(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height));
  WindowPixels pixels;
  EXPECT_TRUE(pixels.ShowStatus(kSaved).empty());
  pixels.Attach(fit, out.data(), static_cast<std::size_t>(fit.width));
  pixels.ShowFrame(*Lessonish(0));
  EXPECT_TRUE(Has(out, fit, pixels.strip(), Argb(kStripInk)));
}

// The strip's text is about twice the lesson's text on the picture: a line of 16 glyph pixels
// enlarged to about 6 % of the picture's height, at least twice; it wraps to at most three lines,
// growing smaller first, and never leaves the picture.
TEST(StatusStrip, LargeTextOverTheBottomEdgeInAtMostThreeLines) {
  struct Case {
    Size window;
    std::string_view text;
    int scale, lines;
  };
  const std::string longest(3 * 159, 'x');  // at scale 1, three whole lines of 159 at 1280 wide
  const std::string longer = longest + "x";  // one more: cut to three lines
  const Case cases[] = {
      {{640, 400}, "短い", 2, 1},      {{1024, 768}, "短い", 2, 1},   {{1366, 768}, "短い", 3, 1},
      {{1280, 800}, "短い", 3, 1},     {{1920, 1080}, "短い", 4, 1},  {{1920, 1200}, "短い", 5, 1},
      {{1366, 768}, kSaved, 3, 2},     {{640, 400}, kSaved, 2, 2},    {{1920, 1080}, kSaved, 4, 2},
      {{1280, 800}, longest, 1, 3},    {{1280, 800}, longer, 1, 3},
  };
  for (const Case& c : cases) {
    const PictureFit fit = FitPicture(c.window.width, c.window.height);
    const StripLayout strip = LayOutStrip(c.text, fit);
    EXPECT_EQ(strip.scale, c.scale) << c.window.width << "x" << c.window.height << " " << c.text;
    EXPECT_EQ(strip.lines, c.lines) << c.window.width << " " << c.text;
    EXPECT_EQ(strip.rows, (RowSpan{fit.height - (16 * c.lines + 8) * c.scale, fit.height}));
    EXPECT_LE((strip.columns + 1) * 8 * strip.scale, fit.width);
  }
  EXPECT_EQ(LayOutStrip("", FitPicture(1366, 768)), StripLayout{});
}

TEST(StatusStrip, LinesBreakBetweenCharactersNeverInsideAFullWidthOne) {
  EXPECT_EQ(LineCount("", 10), 0);
  EXPECT_EQ(LineCount("abcdefghij", 10), 1);
  EXPECT_EQ(LineCount("abcdefghijk", 10), 2);
  EXPECT_EQ(LineCount("abcdefghi画", 10), 2);  // 9 + 2 columns: the full-width one moves on
  EXPECT_EQ(LineCount("abcdefgh画", 10), 1);
}

// Every character the session tells in its status has its glyph in the program, and so have the
// kana of a Japanese desktop's folder names.
TEST(StatusStrip, EveryCharacterOfTheStatusTextsHasItsGlyph) {
  for (const std::string_view text :
       {"画像を保存しました: ", "白地の画像を保存できませんでした: この時刻の名前がすべて使われています",
        "メモリが足りません", "/home/sensei/ピクチャ/", "/home/sensei/ドキュメント/"}) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      const char32_t c = DecodeUtf8(text, pos);
      EXPECT_NE(FindGlyph(c), nullptr) << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

}  // namespace
}  // namespace gaikaku
