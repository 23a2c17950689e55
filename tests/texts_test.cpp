// Every text the program shows, code point for code point, its width, and a glyph for each character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/font.h"
#include "lesson/gather.h"
#include "shell/shell_texts.h"
#include "tests/expected_texts.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using testing::ColumnsOfText;
using testing::Utf32;
using namespace testing;

// The comparison runs on decoded code points, so a failure points at a wrong character and not at
// a wrong byte.
TEST(Texts, MenuTextsAreExact) {
  EXPECT_EQ(Utf32(kMenuTitle), kTitle);
  // The size is asserted first because the loop indexes kMenuLines with a fixed bound of 4; a
  // shorter table stops the test here.
  ASSERT_EQ(kMenuLines.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Utf32(kMenuLines[i]), kMenu[i]) << i;
  EXPECT_EQ(Utf32(kMenuPrompt), kPrompt);
}

TEST(Texts, MenuPromptSeparatorsAndHyphen) {
  const std::u32string p = Utf32(kMenuPrompt);
  // Index 9 is the highest one read below, so ten characters are the least the text must have.
  ASSERT_GE(p.size(), 10u);
  EXPECT_EQ(p[1], U'\u3001');  // ideographic comma
  EXPECT_EQ(p[3], U'\u3001');
  EXPECT_EQ(p[5], U'\uFF0C');  // full-width comma
  EXPECT_EQ(p[8], U'キ');
  EXPECT_EQ(p[9], U'\uFF0D');  // full-width hyphen-minus after キ, not the long-vowel mark
}

TEST(Texts, EndPromptIsExact) { EXPECT_EQ(Utf32(kEndPrompt), kEnd); }

TEST(Texts, QuestionsAndInstructionsAreExact) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Utf32(kPolygonLessons[i].question), kQuestions[i]) << i;
    // Only row 0, the triangle, has an instruction of its own; the other three rows share the
    // digit instruction.
    EXPECT_EQ(Utf32(kPolygonLessons[i].instruction), i == 0 ? kTriangleInstruction : kDigitInstruction)
        << i;
  }
}

TEST(Texts, InstructionLookAlikeMarks) {
  const std::u32string tri = Utf32(kPolygonLessons[0].instruction);
  const std::u32string quad = Utf32(kPolygonLessons[1].instruction);
  // Comparing find with npos states that the mark is absent. These checks name the one mark that
  // slipped in, where a comparison of the whole text would only report two long strings that look
  // the same.
  EXPECT_EQ(tri.find(U'\u30FC'), std::u32string::npos);
  EXPECT_EQ(quad.find(U'\u30FC'), std::u32string::npos);
  EXPECT_EQ(tri.find(U'\uFF1D'), std::u32string::npos);  // the triangle has the ASCII '='
  EXPECT_NE(tri.find(U'='), std::u32string::npos);
  EXPECT_EQ(quad.find(U'='), std::u32string::npos);
  EXPECT_NE(quad.find(U'\uFF1D'), std::u32string::npos);
  EXPECT_NE(quad.find(U"2\uFF654\uFF656\uFF658"), std::u32string::npos);  // ASCII digits, half-width dots
  EXPECT_EQ(quad.find(U'\u30FB'), std::u32string::npos);  // not the full-width katakana middle dot
}

TEST(Texts, GatheringMessageIsExact) {
  const std::u32string m = Utf32(kGatheringMessage);
  EXPECT_EQ(m, kGathering);
  EXPECT_EQ(m[3], U'\u30FC');  // long-vowel mark, unlike the instructions
  EXPECT_EQ(m.find(U'\uFF0D'), std::u32string::npos);
  // The twelve trailing blanks belong to the message: without them it would be 66 columns wide and
  // end at column 68, leaving the last three columns of a 61-column instruction that runs from 10
  // to 71.
  EXPECT_EQ(m.substr(m.size() - 12), std::u32string(12, U' '));
}

TEST(Texts, LabelsAreFullWidthCapitals) {
  // One list per row, in slot order. From the quadrilateral on, slot 0 holds the last letter and
  // the others follow from A, so four sides give D, A, B, C; the triangle simply runs A, B, C.
  const std::vector<std::u32string> expected[] = {
      {U"\uFF21", U"\uFF22", U"\uFF23"},
      {U"\uFF24", U"\uFF21", U"\uFF22", U"\uFF23"},
      {U"\uFF25", U"\uFF21", U"\uFF22", U"\uFF23", U"\uFF24"},
      {U"\uFF26", U"\uFF21", U"\uFF22", U"\uFF23", U"\uFF24", U"\uFF25"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const PolygonLesson& row = kPolygonLessons[i];
    // The count must agree before the labels are read, since the inner loop takes its bound from
    // the expected list and not from the row.
    ASSERT_EQ(static_cast<std::size_t>(row.sides), expected[i].size());
    for (std::size_t s = 0; s < expected[i].size(); ++s) {
      EXPECT_EQ(Utf32(row.labels[s]), expected[i][s]) << "row " << i << " slot " << s;
    }
  }
}

TEST(Texts, WidthsInColumns) {
  for (const PolygonLesson& row : kPolygonLessons) {
    EXPECT_EQ(ColumnsOfText(row.question), 40) << row.sides;
    EXPECT_EQ(ColumnsOfText(row.instruction), row.sides == 3 ? 47 : 61) << row.sides;
    for (int s = 0; s < row.sides; ++s) EXPECT_EQ(ColumnsOfText(row.labels[static_cast<std::size_t>(s)]), 2);
  }
  EXPECT_EQ(ColumnsOfText(kGatheringMessage), 78);
  EXPECT_EQ(ColumnsOfText(kMenuTitle), 16);
  EXPECT_EQ(ColumnsOfText(kEndPrompt), 38);
  // The gathering message from column 2 covers the instruction line from column 10 entirely.
  for (const PolygonLesson& row : kPolygonLessons) {
    // With the widths above, the longest instruction ends at 10 + 61 = 71 and the message at 2 +
    // 78 = 80. A longer instruction or a shorter message would leave old characters standing
    // beside the message.
    EXPECT_LE(10 + ColumnsOfText(row.instruction), 2 + ColumnsOfText(kGatheringMessage));
  }
}

// Every character the program can put on the screen.
std::u32string AllProgramText() {
  // A text added to the program has to be added here as well, or its characters go without a glyph
  // check. Repeated characters are kept, which only repeats the check.
  std::u32string all = Utf32(kMenuTitle) + Utf32(kMenuPrompt) + Utf32(kEndPrompt) +
                       Utf32(kGatheringMessage);
  for (std::string_view line : kMenuLines) all += Utf32(line);
  for (const PolygonLesson& row : kPolygonLessons) {
    all += Utf32(row.question) + Utf32(row.instruction);
    for (int s = 0; s < row.sides; ++s) all += Utf32(row.labels[static_cast<std::size_t>(s)]);
  }
  return all;
}

TEST(Glyphs, EveryCharacterOfEveryTextHasItsGlyph) {
  const std::u32string all = AllProgramText();
  // A floor on the length keeps the loop from passing merely because the texts came out empty.
  ASSERT_GT(all.size(), 200u);
  for (char32_t c : all) {
    const Glyph* glyph = FindGlyph(c);
    ASSERT_NE(glyph, nullptr) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(glyph->code, c);
    // A column is 8 pixels, so ASCII and half-width katakana need a glyph 8 wide and other
    // characters one 16 wide.
    EXPECT_EQ(glyph->width, 8 * testing::ExpectedColumns(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    // The space is the one character left out, because its glyph is rightly empty.
    if (c != U' ') {
      bool any = false;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < glyph->width; ++x) any = any || glyph->PixelSet(x, y);
      }
      EXPECT_TRUE(any) << "blank glyph for U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(Glyphs, PrintableAsciiIsCarriedHalfWidth) {
  for (char32_t c = 0x20; c <= 0x7E; ++c) {
    const Glyph* glyph = FindGlyph(c);
    ASSERT_NE(glyph, nullptr) << static_cast<unsigned>(c);
    EXPECT_EQ(glyph->width, 8);
  }
}

TEST(Glyphs, TableIsSortedAndFindsNothingElse) {
  const auto glyphs = AllGlyphs();
  ASSERT_FALSE(glyphs.empty());
  for (std::size_t i = 1; i < glyphs.size(); ++i) {
    // Strictly less also rules out two entries with the same code, which a less-or-equal check
    // would let through.
    EXPECT_LT(glyphs[i - 1].code, glyphs[i].code) << i;
  }
  EXPECT_EQ(FindGlyph(U'\u0001'), nullptr);
  EXPECT_EQ(FindGlyph(U'\U0001F600'), nullptr);
}

}  // namespace
}  // namespace gaikaku
