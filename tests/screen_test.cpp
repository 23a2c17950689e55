// The screen model: text grid rules, drawing, clipping of far-off coordinates, composing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "console/font.h"
#include "console/screen.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using testing::PixelAt;

// Exercises the screen's two planes, the text grid and the graphics surface, mostly apart from
// each other. A test prints or draws on `screen`, then reads the grid back through `Row` or `cell`
// and the drawing through `Graphics` or `CountGraphics`. The planes meet only when a test calls
// `Compose`, which puts the finished picture in `frame`. GoogleTest builds a new fixture for each
// test, so nothing printed or drawn carries over from one to the next. The far-line tests stand
// outside this fixture and compare sets of lit pixels taken from screens of their own.
class ScreenTest : public ::testing::Test {
 protected:
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();

  // Sets the colour on each call, so a call without one goes back to 7 and does not inherit the
  // colour of the print before it. The colour stays set on the screen afterwards.
  void Print(int column, int row, std::string_view text, int color = 7) {
    screen->SetTextColor(color);
    screen->Locate(column, row);
    screen->Print(text);
  }
  // The characters of one row as the grid holds them, a wide character once.
  std::u32string Row(int row) const {
    std::u32string out;
    for (int column = 0; column < kColumns; ++column) {
      const TextCell& c = screen->cell(column, row);
      // Skipping the right half makes 漢 in columns 10 and 11 count once, so after a wide character
      // an index into the string is no longer a column number.
      if (c.part == TextCell::Part::WideRight) continue;
      out += c.character;
    }
    while (!out.empty() && out.back() == U' ') out.pop_back();
    // Trailing blanks are gone by here: a blank row gives an empty string, and a space printed at
    // the end of a row can't be told from a cell that was never written.
    return out;
  }
  // Reads the drawing alone, before any composing, so printed text does not show up here.
  int Graphics(int x, int y) const { return PixelAt(screen->graphics(), x, y); }
  // Looks at the whole surface, so `CountGraphics(0)` equal to width times height proves that
  // nothing is lit anywhere.
  int CountGraphics(int color) const {
    int n = 0;
    for (std::uint8_t p : screen->graphics()) n += p == color ? 1 : 0;
    return n;
  }
  std::set<std::pair<int, int>> PixelsOf(int color) const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        if (Graphics(x, y) == color) out.insert({x, y});
      }
    }
    return out;
  }
};

TEST_F(ScreenTest, StartsBlank) {
  for (int row = 0; row < kRows; ++row) EXPECT_EQ(Row(row), U"") << row;
  EXPECT_EQ(CountGraphics(0), kSurfaceWidth * kSurfaceHeight);
}

TEST_F(ScreenTest, ClearErasesTextAndDrawing) {
  Print(3, 4, "abc漢字");
  Print(0, 24, "bottom row");
  screen->DrawLine({0, 0}, {639, 399}, 15);
  screen->DrawCircle({100, 100}, 4, 5);
  screen->DrawSymbol({200, 200}, "Ａ", 11);
  const Point outline[] = {{10, 10}, {600, 20}, {300, 390}, {10, 10}};
  screen->DrawPolyline(outline, 6);
  // Makes sure there was something to erase; otherwise the checks after `Clear` could pass with
  // drawing that never happened.
  ASSERT_GT(CountGraphics(15), 0);

  screen->Clear();

  for (int row = 0; row < kRows; ++row) {
    // Goes through the cells themselves because `Row` skips right halves and would hide one left
    // behind by 漢字, which stood in columns 6 to 9.
    for (int column = 0; column < kColumns; ++column) {
      const TextCell& c = screen->cell(column, row);
      EXPECT_EQ(c.character, U' ') << column << "," << row;
      EXPECT_EQ(c.part, TextCell::Part::Single) << column << "," << row;
    }
  }
  EXPECT_EQ(CountGraphics(0), kSurfaceWidth * kSurfaceHeight);
  screen->Compose(*frame);
  for (std::uint8_t p : *frame) ASSERT_EQ(p, 0);
}

TEST_F(ScreenTest, ClearKeepsTheTextColour) {
  screen->SetTextColor(5);
  screen->Clear();
  // Drawing takes its own colour, and this line in 15 must not leak into the text colour checked
  // next.
  screen->DrawLine({0, 0}, {10, 0}, 15);
  EXPECT_EQ(screen->text_color(), 5);
  Print(0, 0, "x", 5);
  EXPECT_EQ(screen->cell(0, 0).color, 5);
}

TEST_F(ScreenTest, TextGoesWhereLocatePutsItInTheCurrentColour) {
  Print(24, 5, "多角形", 7);
  Print(20, 17, "ab", 6);
  EXPECT_EQ(screen->cell(24, 5).character, U'多');
  EXPECT_EQ(screen->cell(24, 5).part, TextCell::Part::WideLeft);
  EXPECT_EQ(screen->cell(25, 5).part, TextCell::Part::WideRight);
  EXPECT_EQ(screen->cell(26, 5).character, U'角');
  EXPECT_EQ(screen->cell(28, 5).character, U'形');
  EXPECT_EQ(screen->cell(24, 5).color, 7);
  EXPECT_EQ(screen->cell(20, 17).character, U'a');
  EXPECT_EQ(screen->cell(21, 17).character, U'b');
  EXPECT_EQ(screen->cell(20, 17).color, 6);
  // The three wide characters fill columns 24 to 29 but give only three characters here, since
  // `Row` leaves out their right halves.
  EXPECT_EQ(Row(5), std::u32string(24, U' ') + U"多角形");
}

TEST_F(ScreenTest, OverwritingReplacesOnlyTheCellsWritten) {
  Print(5, 3, "abcdef", 7);
  Print(6, 3, "XY", 5);
  EXPECT_EQ(Row(3), U"     aXYdef");
  EXPECT_EQ(screen->cell(5, 3).color, 7);
  EXPECT_EQ(screen->cell(6, 3).color, 5);
  // X and Y took columns 6 and 7 from b and c; column 8 still holds the d of the first print with
  // its colour.
  EXPECT_EQ(screen->cell(8, 3).color, 7);
  // Spaces overwrite too: a blank line wipes what stood under it.
  Print(0, 3, "        ", 7);
  // The eight spaces cover columns 0 to 7, which held a, X and Y at the end; d, e and f start at
  // column 8 and stay.
  EXPECT_EQ(Row(3), U"        def");
}

// Two prints into the same row, the second over the first. `expected` is compared with what `Row`
// returns, so it holds a wide character once, without its right half.
struct WideCase {
  const char* name;
  int firstColumn;
  const char* first;
  int secondColumn;
  const char* second;
  const char32_t* expected;  // the row afterwards, trailing blanks removed
};

// GoogleTest finds this overload by argument lookup and shows the case's name in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, because `ScreenTest` already derives from `::testing::Test`;
// `TestWithParam` would bring in a second such base.
class WideCharacterTest : public ScreenTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideCharacterTest, WritingIntoEitherHalfBlanksTheOther) {
  const WideCase& c = GetParam();
  Print(c.firstColumn, 7, c.first);
  Print(c.secondColumn, 7, c.second);
  EXPECT_EQ(Row(7), c.expected);
  // No cell is left as half of a character whose other half is gone.
  for (int column = 0; column < kColumns; ++column) {
    const TextCell& cell = screen->cell(column, 7);
    if (cell.part == TextCell::Part::WideLeft) {
      // Must be an ASSERT: it leaves the test before the next line could ask for a cell past the
      // last column. The check on column 0 below does the same on the left.
      ASSERT_LT(column + 1, kColumns);
      EXPECT_EQ(screen->cell(column + 1, 7).part, TextCell::Part::WideRight) << column;
    }
    if (cell.part == TextCell::Part::WideRight) {
      ASSERT_GT(column, 0);
      EXPECT_EQ(screen->cell(column - 1, 7).part, TextCell::Part::WideLeft) << column;
    }
  }
}

// In WideOnRightHalf, 漢字 fills columns 10 to 13 and 外 then takes 11 and 12. That cuts both old
// characters, so column 10 (left half of 漢) and column 13 (right half of 字) turn blank, leaving
// eleven blanks and 外. The names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideCharacterTest,
    ::testing::Values(
        WideCase{"NarrowOnLeftHalf", 10, "漢", 10, "a", U"          a"},
        WideCase{"NarrowOnRightHalf", 10, "漢", 11, "a", U"           a"},
        WideCase{"WideOnRightHalf", 10, "漢字", 11, "外", U"           外"},
        WideCase{"WideOnLeftHalfFromBefore", 10, "漢", 9, "外", U"         外"},
        WideCase{"WideExactlyOver", 10, "漢", 10, "外", U"          外"},
        WideCase{"WideOverTwoNarrow", 10, "ab", 10, "外", U"          外"},
        WideCase{"WideHalfOverNarrow", 10, "abc", 11, "外", U"          a外"},
        WideCase{"TwoWidesOffsetByOne", 10, "漢字", 11, "外角", U"           外角"}),
    [](const ::testing::TestParamInfo<WideCase>& p) { return std::string(p.param.name); });

TEST_F(ScreenTest, HalfWidthKatakanaAndAsciiTakeOneColumnEverythingElseTwo) {
  struct Case {
    const char* text;
    int columns;
  };
  // The one-column range is pinned from both sides: U+FF61 and U+FF9F take one column, while their
  // neighbours U+FF60 and U+FFA0 take two. The accented é shows that a letter outside ASCII is
  // wide as well.
  const Case cases[] = {
      {"a", 1},     {"~", 1},      {" ", 1},      {"\uFF61", 1}, {"\uFF65", 1}, {"\uFF9F", 1},
      {"\uFF60", 2}, {"\uFFA0", 2}, {"\uFF0D", 2}, {"\u30FC", 2}, {"\u3001", 2}, {"\uFF21", 2},
      {"漢", 2},    {"\u00E9", 2},
  };
  for (const Case& c : cases) {
    // The search below keeps the last marker it finds, so a `|` left in column 12 by a two-column
    // case would hide one in column 11.
    screen->Clear();
    Print(10, 1, std::string(c.text) + "|");
    // The marker lands right after the character: the character took `columns` cells.
    int marker = -1;
    for (int column = 0; column < kColumns; ++column) {
      if (screen->cell(column, 1).character == U'|') marker = column;
    }
    // If the marker never reached the grid, `marker` is still -1 and the difference is -11, which
    // matches no case.
    EXPECT_EQ(marker - 10, c.columns) << c.text;
    EXPECT_EQ(screen->cell(10, 1).part,
              c.columns == 1 ? TextCell::Part::Single : TextCell::Part::WideLeft)
        << c.text;
  }
}

TEST_F(ScreenTest, MixedWidthsAdvanceTheCursorByColumns) {
  Print(10, 22, "キ\uFF0D\u30012\uFF654\uFF656\uFF658キ");
  EXPECT_EQ(screen->cell(10, 22).character, U'キ');
  EXPECT_EQ(screen->cell(12, 22).character, U'\uFF0D');
  EXPECT_EQ(screen->cell(14, 22).character, U'\u3001');
  EXPECT_EQ(screen->cell(16, 22).character, U'2');
  EXPECT_EQ(screen->cell(17, 22).character, U'\uFF65');
  EXPECT_EQ(screen->cell(18, 22).character, U'4');
  EXPECT_EQ(screen->cell(22, 22).character, U'8');
  EXPECT_EQ(screen->cell(23, 22).character, U'キ');
  EXPECT_EQ(screen->cell(23, 22).part, TextCell::Part::WideLeft);
}

// The same rules at the ends of a row: the halves in columns 0 and 79 are blanked too.
INSTANTIATE_TEST_SUITE_P(
    RowEnds, WideCharacterTest,
    ::testing::Values(WideCase{"NarrowOnLeftHalfAtTheEnd", 78, "漢", 78, "a", U"                                                                              a"},
                      WideCase{"NarrowOnRightHalfAtTheEnd", 78, "漢", 79, "a", U"                                                                               a"},
                      WideCase{"NarrowOnLeftHalfAtTheStart", 0, "漢", 0, "a", U"a"},
                      WideCase{"NarrowOnRightHalfAtTheStart", 0, "漢", 1, "a", U" a"}),
    [](const ::testing::TestParamInfo<WideCase>& p) { return std::string(p.param.name); });

// Text from a column left of the first, or on a row off the grid, shows only what falls on it,
// and never spills into a neighbouring row; a column past the last shows nothing.
TEST_F(ScreenTest, TextOffTheGridShowsOnlyWhatFallsOnIt) {
  // a falls on column -1 and is dropped, but it still moves the cursor, so b lands in column 0.
  Print(-1, 5, "ab");
  EXPECT_EQ(Row(5), U"b");
  // 漢 takes columns -2 and -1, both off the grid, which brings b to column 0.
  Print(-2, 6, "漢b");
  EXPECT_EQ(Row(6), U"b");
  Print(-1, 7, "漢b");  // its right half would be column 0: left out whole
  EXPECT_EQ(Row(7), U" b");
  EXPECT_EQ(screen->cell(0, 7).part, TextCell::Part::Single);
  // A thousand columns further on the text is still far left of the grid, so none of it may show.
  Print(-1000000, 8, std::string(1000, 'c'));
  Print(std::numeric_limits<int>::min(), 9, "d");
  Print(80, 10, "e");
  // Adding a character's width to this column does not fit in an int, yet the print must simply
  // show nothing.
  Print(std::numeric_limits<int>::max(), 11, "f");
  Print(79, 12, "g");
  Print(0, -1, "h");
  Print(0, 25, "i");
  Print(0, std::numeric_limits<int>::max(), "j");
  // Checks each row of the grid, so text from the rows -1, 25 and beyond would be noticed wherever
  // it ended up.
  for (int row = 0; row < kRows; ++row) {
    const std::u32string expected = row == 5 ? U"b" : row == 6 ? U"b" : row == 7 ? U" b"
                                    : row == 12 ? std::u32string(79, U' ') + U"g" : U"";
    EXPECT_EQ(Row(row), expected) << row;
  }
}

TEST_F(ScreenTest, ShowsOnlyWhatTheGridHolds) {
  Print(79, 3, "x");
  Print(78, 4, "漢");
  Print(0, 24, "y");
  EXPECT_TRUE(screen->Shows(79, 3, "x"));
  EXPECT_FALSE(screen->Shows(79, 3, "xx"));  // column 80 holds nothing
  EXPECT_TRUE(screen->Shows(78, 4, "漢"));
  // Column 79 holds only the right half of 漢; the character itself is found at its left half,
  // column 78.
  EXPECT_FALSE(screen->Shows(79, 4, "漢"));
  EXPECT_FALSE(screen->Shows(79, 4, " "));  // the right half of a wide character is no space
  EXPECT_TRUE(screen->Shows(0, 24, "y"));
  EXPECT_FALSE(screen->Shows(0, 25, " "));
  EXPECT_FALSE(screen->Shows(0, -1, " "));
  EXPECT_FALSE(screen->Shows(-1, 3, " "));
  // An empty text asks for no cell, so there is nothing that could fail to match.
  EXPECT_TRUE(screen->Shows(0, 3, ""));
}

TEST_F(ScreenTest, TextBeyondColumn79IsCutNotWrapped) {
  // a to e fill columns 75 to 79; f, g and h would need column 80 and beyond.
  Print(75, 3, "abcdefgh");
  EXPECT_EQ(Row(3), std::u32string(75, U' ') + U"abcde");
  EXPECT_EQ(Row(4), U"");
  // A wide character that would need column 80 is left out.
  Print(76, 5, "漢字外");
  EXPECT_EQ(Row(5), std::u32string(76, U' ') + U"漢字");
  // The 79 x's end in column 78, so 漢 would have its left half in column 79 and its right half off
  // the grid. The checks demand only that no left half stands in column 79, and do not fix what is
  // there instead.
  Print(0, 6, std::string(79, 'x') + "漢");
  EXPECT_NE(screen->cell(79, 6).character, U'漢');
  EXPECT_NE(screen->cell(79, 6).part, TextCell::Part::WideLeft);
  EXPECT_EQ(screen->cell(78, 6).character, U'x');
  EXPECT_EQ(Row(7), U"");
  // A whole line of 80 columns and more.
  Print(0, 9, std::string(100, 'y'));
  EXPECT_EQ(Row(9), std::u32string(80, U'y'));
  EXPECT_EQ(Row(10), U"");
}

TEST_F(ScreenTest, TheBottomRowNeverScrolls) {
  Print(0, 0, "top");
  Print(70, 24, "0123456789abcdefghij");
  // A scroll caused by writing in the bottom right corner would move this row off the top.
  EXPECT_EQ(Row(0), U"top");
  EXPECT_EQ(Row(24), std::u32string(70, U' ') + U"0123456789");
  for (int row = 1; row < 24; ++row) EXPECT_EQ(Row(row), U"") << row;
}

TEST_F(ScreenTest, LinesIncludeBothEndsInTheirColour) {
  screen->DrawLine({10, 20}, {30, 20}, 15);
  screen->DrawLine({50, 100}, {50, 140}, 6);
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(Graphics(x, 20), 15) << x;
  EXPECT_EQ(Graphics(9, 20), 0);
  EXPECT_EQ(Graphics(31, 20), 0);
  for (int y = 100; y <= 140; ++y) EXPECT_EQ(Graphics(50, y), 6) << y;
  // Both ends count: 30 - 10 + 1 = 21 and 140 - 100 + 1 = 41. The exact totals also show that no
  // pixel beside the lines was lit.
  EXPECT_EQ(CountGraphics(15), 21);
  EXPECT_EQ(CountGraphics(6), 41);
}

TEST_F(ScreenTest, LinesPassThroughTheirLatticePoints) {
  // The quadrilateral's side from A (300, 50) to B (80, 200) passes through (190, 125).
  screen->DrawLine({300, 50}, {80, 200}, 15);
  EXPECT_EQ(Graphics(300, 50), 15);
  EXPECT_EQ(Graphics(80, 200), 15);
  EXPECT_EQ(Graphics(190, 125), 15);
  EXPECT_EQ(Graphics(245, 87), 0);  // one pixel off the line stays black
  // One pixel per column on a flat line: a thin line.
  for (int x = 80; x <= 300; ++x) {
    // The line moves 150 rows over 220 columns, less than one row per column, so a count of 0
    // means a gap and more than 2 a line that is too thick.
    int n = 0;
    for (int y = 0; y < kSurfaceHeight; ++y) n += Graphics(x, y) == 15 ? 1 : 0;
    EXPECT_GE(n, 1) << x;
    EXPECT_LE(n, 2) << x;
  }
}

TEST_F(ScreenTest, DrawingKeepsEveryPaletteNumber) {
  // Starts at 1 because undrawn pixels already hold 0, and a line in 0 could not be told from
  // none.
  for (int color = 1; color < 16; ++color) {
    screen->DrawLine({0, static_cast<float>(color * 10)}, {9, static_cast<float>(color * 10)},
                     color);
  }
  for (int color = 1; color < 16; ++color) EXPECT_EQ(Graphics(5, color * 10), color);
  // Later drawing lies over earlier drawing.
  screen->DrawLine({5, 0}, {5, 399}, 3);
  EXPECT_EQ(Graphics(5, 70), 3);
  // Next to the crossing the old line is untouched: y = 70 was drawn in colour 7.
  EXPECT_EQ(Graphics(4, 70), 7);
}

TEST_F(ScreenTest, PolylineJoinsConsecutivePoints) {
  // The first point is repeated at the end, so the closing side is just one more pair of
  // consecutive points.
  const Point points[] = {{100, 100}, {200, 100}, {200, 150}, {100, 100}};
  screen->DrawPolyline(points, 15);
  EXPECT_EQ(Graphics(150, 100), 15);
  EXPECT_EQ(Graphics(200, 125), 15);
  EXPECT_EQ(Graphics(150, 125), 15);  // on the closing side from (200, 150) to (100, 100)
  EXPECT_EQ(Graphics(150, 140), 0);
}

TEST_F(ScreenTest, PartlyVisibleLinesDrawTheirVisiblePart) {
  screen->DrawLine({-1000, 200}, {1000, 200}, 15);
  screen->DrawLine({320, -5000}, {320, 5000}, 6);
  screen->DrawLine({-3e6F, 100}, {2e9F, 100}, 5);
  for (int x = 0; x < kSurfaceWidth; ++x) {
    // This row was drawn last, so it keeps 5 even at x = 320, where the vertical line in 6 passes;
    // row 200 came before that line and shows 6 there.
    EXPECT_EQ(Graphics(x, 100), 5) << x;
    EXPECT_EQ(Graphics(x, 200), x == 320 ? 6 : 15) << x;
  }
  for (int y = 0; y < kSurfaceHeight; ++y) {
    if (y != 100 && y != 200) {
      EXPECT_EQ(Graphics(320, y), 6) << y;
    }
  }
  // Two full rows of 640 pixels, plus the vertical line's 400 less the two crossings already
  // counted in those rows, 398.
  EXPECT_EQ(CountGraphics(0), kSurfaceWidth * kSurfaceHeight - 2 * kSurfaceWidth - 398);
}

TEST_F(ScreenTest, HugeEndsOfAnAxisParallelLineStillDrawItsVisiblePart) {
  const float big = std::numeric_limits<float>::max();
  screen->DrawLine({-1e30F, 100}, {1e30F, 100}, 5);
  // The distance between these ends is twice the largest float and overflows to infinity, so the
  // visible part can't be found from a plain float subtraction of the ends.
  screen->DrawLine({250, -big}, {250, big}, 6);
  for (int x = 0; x < kSurfaceWidth; ++x) EXPECT_EQ(Graphics(x, 100), x == 250 ? 6 : 5) << x;
  for (int y = 0; y < kSurfaceHeight; ++y) EXPECT_EQ(Graphics(250, y), 6) << y;
}

TEST_F(ScreenTest, WhollyInvisibleAndUndefinedDrawingDrawsNothingAndDoesNotFail) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max();
  screen->DrawLine({-50, -50}, {-10, -300}, 15);
  screen->DrawLine({700, 10}, {5000, 390}, 15);
  screen->DrawLine({nan, 10}, {100, 100}, 15);
  screen->DrawLine({10, 10}, {100, nan}, 15);
  screen->DrawLine({-big, -big}, {-big, big}, 15);
  // Both ends share an infinite x, and subtracting one from the other gives NaN, not 0.
  screen->DrawLine({-inf, 5}, {-inf, 300}, 15);
  screen->DrawCircle({-100, 50}, 4, 15);
  screen->DrawCircle({nan, 50}, 4, 15);
  screen->DrawCircle({50, nan}, 3, 15);
  screen->DrawCircle({big, big}, 4, 15);
  screen->DrawCircle({-inf, inf}, 4, 15);
  screen->DrawCircle({100, 100}, nan, 15);
  screen->DrawSymbol({-1000, 50}, "Ａ", 15);
  screen->DrawSymbol({50, 5000}, "Ｂ", 15);
  screen->DrawSymbol({nan, 50}, "Ｃ", 15);
  screen->DrawSymbol({-big, big}, "Ｄ", 15);
  screen->DrawSymbol({inf, -inf}, "Ｅ", 15);
  // The NaN point belongs to two of the three segments, so both must be dropped, while the
  // remaining one lies wholly off the surface.
  const Point far[] = {{-1e9F, -1e9F}, {-2e9F, 1e9F}, {nan, 0}, {-1e9F, -1e9F}};
  screen->DrawPolyline(far, 15);
  EXPECT_EQ(CountGraphics(0), kSurfaceWidth * kSurfaceHeight);
}

TEST_F(ScreenTest, HugeAndNonFiniteEndsDoNotDisturbOtherDrawing) {
  const float inf = std::numeric_limits<float>::infinity();
  // What this line and the next one light is left open; the test asks only that drawing afterwards
  // still works.
  screen->DrawLine({100, 100}, {inf, 100}, 15);
  screen->DrawLine({100, 120}, {std::numeric_limits<float>::max(), 120}, 6);
  screen->DrawCircle({320, 200}, 1e30F, 5);  // covers everything; must simply not fail
  screen->DrawLine({0, 399}, {639, 399}, 3);
  EXPECT_EQ(Graphics(320, 399), 3);
}

// The pixels a line lights inside the surface, as a set.
std::set<std::pair<int, int>> LinePixels(Point a, Point b) {
  // A new screen for each call, so the set holds the pixels of this one line and two sets can be
  // compared directly.
  auto screen = std::make_unique<Screen>();
  screen->DrawLine(a, b, 15);
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (PixelAt(screen->graphics(), x, y) == 15) out.insert({x, y});
    }
  }
  return out;
}

struct FarLineCase {
  float qx, qy;  // a point on the surface
  // Whole numbers keep far points exact. The farthest is 127 * 100000 + 320 = 12700320, below 2^24
  // = 16777216, up to which a float holds each whole number.
  float dx, dy;  // the line's direction, whole numbers
};

void PrintTo(const FarLineCase& c, std::ostream* os) {
  *os << "through (" << c.qx << "," << c.qy << ") direction (" << c.dx << "," << c.dy << ")";
}

class FarLineTest : public ::testing::TestWithParam<FarLineCase> {};

// A segment from a point far off the surface lights the same visible pixels as the same
// segment started just off the surface, at a point of the line with whole coordinates.
TEST_P(FarLineTest, FarOffStartDrawsLikeTheSameLineClipped) {
  const FarLineCase& c = GetParam();
  const Point q{c.qx, c.qy};
  const auto along = [&](float t) { return Point{c.qx + t * c.dx, c.qy + t * c.dy}; };
  // Twelve steps back is off the surface in each of the cases: for the first, (600, 300) becomes
  // (-564, -192). This nearby start gives the reference that the far ones must match.
  const auto near = LinePixels(along(-12), q);
  // Without this, two empty sets would compare equal and the test would prove nothing.
  ASSERT_GT(near.size(), 50u);
  for (float t : {1e3F, 1e4F, 1e5F}) {
    const Point far = along(-t);
    ASSERT_EQ(far.x, c.qx - t * c.dx);  // exactly on the line
    EXPECT_EQ(LinePixels(far, q), near) << "from " << far.x << "," << far.y;
    // The same segment with its ends swapped must light the same pixels, so the result may not
    // depend on which end is the far one.
    EXPECT_EQ(LinePixels(q, far), near) << "to " << far.x << "," << far.y;
  }
  // Both ends far off, on either side: the line across the whole surface.
  const auto across = LinePixels(along(-12), along(12));
  EXPECT_EQ(LinePixels(along(-1e5F), along(1e5F)), across);
  // Ends at unequal distances, so the surface is not near the middle of the segment as it is in
  // the line above.
  EXPECT_EQ(LinePixels(along(-1e4F), along(1e3F)), across);
}

// Flat and steep lines, falling and rising, to the right and to the left, and two that are almost
// parallel to an axis.
INSTANTIATE_TEST_SUITE_P(Directions, FarLineTest,
                         ::testing::Values(FarLineCase{600, 300, 97, 41},
                                           FarLineCase{300, 350, 41, 97},
                                           FarLineCase{500, 80, 89, -33},
                                           FarLineCase{100, 300, -31, 77},
                                           FarLineCase{320, 200, 127, 1},
                                           FarLineCase{320, 200, 1, 113}));

TEST_F(ScreenTest, EndsAtEveryMagnitudeDrawWithoutFailing) {
  // Around each size where a rasteriser might change its method, in every direction.
  for (float m : {1e5F, 1048576.0F, 1048577.0F, 5.36e8F, 5.37e8F, 1e9F, 4e9F, 1e12F}) {
    screen->Clear();
    // From 5.36e8 upwards a float can't hold the added half, so there the end becomes (m, m); at
    // the smaller sizes the line really is slightly off the diagonal.
    screen->DrawLine({-m, -m}, {m, m + 0.5F}, 15);
    screen->DrawLine({m, -m}, {-m, m}, 6);
    screen->DrawLine({-m, 123}, {m, 124}, 5);
    screen->DrawLine({321, m}, {320, -m}, 4);
    // The centre is 1.41 m from the corner (0, 0) and the radius is m, so the circle stays clear
    // of the surface at each size.
    screen->DrawCircle({-m, -m}, m, 3);
    screen->DrawSymbol({-m, m}, "Ａ", 2);
    // The flat and the steep line cross the whole surface.
    EXPECT_GT(CountGraphics(5), 600) << m;
    // The steep line has 400 rows to light and the flat one 640 columns; the limits leave room for
    // pixels that a later shape draws over.
    EXPECT_GT(CountGraphics(4), 350) << m;
  }
}

TEST_F(ScreenTest, FarLineMissingTheSurfaceDrawsNothing) {
  // Passes just above the top-left corner, with far ends.
  screen->DrawLine({-1e6F, 1e6F - 2}, {1e6F, -1e6F - 2}, 15);
  // The line is x + y = -2, while pixels of the surface have x + y of at least 0. It misses the
  // corner by only about 1.4 pixels, so a small loss of precision at the far ends would light
  // something.
  EXPECT_EQ(CountGraphics(15), 0);
}

TEST_F(ScreenTest, CirclesHaveTheirRadiusAboutTheirCentre) {
  screen->DrawCircle({100, 100}, 4, 5);
  screen->DrawCircle({300, 100}, 3, 6);
  for (auto [dx, dy] : {std::pair{4, 0}, {-4, 0}, {0, 4}, {0, -4}}) {
    EXPECT_EQ(Graphics(100 + dx, 100 + dy), 5) << dx << "," << dy;
  }
  for (auto [dx, dy] : {std::pair{3, 0}, {-3, 0}, {0, 3}, {0, -3}}) {
    EXPECT_EQ(Graphics(300 + dx, 100 + dy), 6) << dx << "," << dy;
    EXPECT_EQ(Graphics(300 + 2 * dx, 100 + 2 * dy), 0) << dx << "," << dy;
  }
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const int color = Graphics(x, y);
      if (color == 5) {
        // One more than the radius, which leaves room for rounding. There is no inner limit, so
        // this says nothing about whether the circle is filled.
        EXPECT_LE(std::hypot(x - 100, y - 100), 5.0) << x << "," << y;
      }
      if (color == 6) {
        EXPECT_LE(std::hypot(x - 300, y - 100), 4.0) << x << "," << y;
      }
    }
  }
}

TEST_F(ScreenTest, CirclesAtTheEdgeDrawTheirVisiblePart) {
  screen->DrawCircle({0, 0}, 4, 5);
  screen->DrawCircle({639, 399}, 4, 6);
  // The centre is off the surface, but the radius of 4 carries the circle from x = -3 to x = 1,
  // the pixel checked last.
  screen->DrawCircle({-3, 200}, 4, 3);
  EXPECT_EQ(Graphics(4, 0), 5);
  EXPECT_EQ(Graphics(0, 4), 5);
  EXPECT_EQ(Graphics(635, 399), 6);
  EXPECT_EQ(Graphics(639, 395), 6);
  EXPECT_EQ(Graphics(1, 200), 3);
}

TEST_F(ScreenTest, SymbolTextHasItsTopLeftAtThePixel) {
  const Glyph* glyph = FindGlyph(U'Ａ');
  ASSERT_NE(glyph, nullptr);
  // The loop below assumes a box 16 pixels wide, so another width has to stop the test here.
  ASSERT_EQ(glyph->width, 16);
  screen->DrawSymbol({100, 50}, "Ａ", 11);
  int set = 0;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const bool inside = x >= 100 && x < 116 && y >= 50 && y < 66;
      // `inside` is tested first, so the glyph is asked only for positions from 0 to 15. Pixels
      // outside the box count as unlit and must be 0.
      const bool lit = inside && glyph->PixelSet(x - 100, y - 50);
      EXPECT_EQ(Graphics(x, y), lit ? 11 : 0) << x << "," << y;
      set += lit ? 1 : 0;
    }
  }
  // Guards against a blank glyph, with which an empty surface would have passed.
  EXPECT_GT(set, 10);
}

TEST_F(ScreenTest, SymbolPartlyOffTheSurfaceDrawsItsVisiblePart) {
  const Glyph* glyph = FindGlyph(U'Ｄ');
  ASSERT_NE(glyph, nullptr);
  // Eight columns and four rows are cut off, so surface pixel (0, 0) shows glyph pixel (8, 4) and
  // the visible part is 8 wide and 12 high.
  screen->DrawSymbol({-8, -4}, "Ｄ", 13);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Graphics(x, y), glyph->PixelSet(x + 8, y + 4) ? 13 : 0) << x << "," << y;
    }
  }
  // The glyph ends at x = 7, so the part cut off on the left must not come back on the right.
  EXPECT_EQ(Graphics(8, 0), 0);
}

TEST_F(ScreenTest, ComposedTextLiesOverTheDrawingWithATransparentBackground) {
  const Glyph* glyph = FindGlyph(U'外');
  ASSERT_NE(glyph, nullptr);
  // A block of colour 4 under the cell pair (10, 3)-(11, 3): pixels 80..95 x 48..63.
  for (int y = 44; y < 68; ++y) screen->DrawLine({76, static_cast<float>(y)}, {99, static_cast<float>(y)}, 4);
  // A cell is 8 pixels wide and 16 high, which puts column 10, row 3 at pixel (80, 48). The block
  // reaches four pixels beyond the character on each side.
  Print(10, 3, "外", 6);
  screen->Compose(*frame);
  int lit = 0;
  for (int y = 48; y < 64; ++y) {
    for (int x = 80; x < 96; ++x) {
      const bool set = glyph->PixelSet(x - 80, y - 48);
      EXPECT_EQ(PixelAt(*frame, x, y), set ? 6 : 4) << x << "," << y;
      lit += set ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 20);
  // This pixel is in the block but left of the character, so composing must pass the drawing
  // through there unchanged.
  EXPECT_EQ(PixelAt(*frame, 77, 50), 4);
  // The graphics plane itself is untouched by text.
  EXPECT_EQ(Graphics(85, 55), 4);
}

TEST_F(ScreenTest, ComposedPictureShowsTextInItsCellsColour) {
  Print(0, 0, "Ａ", 5);
  Print(2, 0, "Ａ", 13);
  screen->Compose(*frame);
  const Glyph* glyph = FindGlyph(U'Ａ');
  ASSERT_NE(glyph, nullptr);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(PixelAt(*frame, x, y), glyph->PixelSet(x, y) ? 5 : 0);
      // The second character starts in column 2, pixel 16. Using the same glyph twice leaves the
      // colour as the only difference between the two halves.
      EXPECT_EQ(PixelAt(*frame, x + 16, y), glyph->PixelSet(x, y) ? 13 : 0);
    }
  }
}

}  // namespace
}  // namespace gaikaku
