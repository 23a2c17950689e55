// The menu, the frame of a lesson, the end prompt and the discarding of keys, call by call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/expected_calls.h"
#include "tests/expected_texts.h"
#include "tests/program_test.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using namespace gaikaku::testing;

// The menu as it is written, in order.
Lines MenuCalls() {
  return {
      "SetColor 7 0 7 0",
      "ClearScreen",
      "Locate 24 5",
      Print(7, kTitle),
      "SetColor 7",
      "Locate 20 8",
      Print(7, kMenu[0]),
      "Locate 20 10",
      Print(7, kMenu[1]),
      "Locate 20 12",
      Print(7, kMenu[2]),
      "Locate 20 14",
      Print(7, kMenu[3]),
      "SetColor 6",
      "Locate 20 17",
      Print(6, kPrompt),
  };
}

// The rows of the text grid, a wide character once, trailing blanks removed.
std::vector<std::u32string> TextRows(const Screen& screen) {
  std::vector<std::u32string> rows;
  for (int row = 0; row < kRows; ++row) {
    std::u32string line;
    for (int column = 0; column < kColumns; ++column) {
      const TextCell& c = screen.cell(column, row);
      if (c.part != TextCell::Part::WideRight) line += c.character;
    }
    while (!line.empty() && line.back() == U' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

std::vector<std::u32string> MenuRows() {
  std::vector<std::u32string> rows(kRows);
  rows[5] = std::u32string(24, U' ') + kTitle;
  for (int i = 0; i < 4; ++i) rows[static_cast<std::size_t>(8 + 2 * i)] = std::u32string(20, U' ') + kMenu[i];
  rows[17] = std::u32string(20, U' ') + kPrompt;
  return rows;
}

bool GraphicsBlank(const Screen& screen) {
  for (std::uint8_t p : screen.graphics()) {
    if (p != 0) return false;
  }
  return true;
}

class ShellTest : public ProgramTest {
 protected:
  std::vector<std::vector<Call>> Segments() const { return console->Segments(); }
};

TEST_F(ShellTest, TheProgramStartsWithTheMenuAndWaits) {
  EXPECT_EQ(Run(""), RunEnd::InputUsedUp);
  const auto segments = Segments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(Describe(segments[0]), MenuCalls());
  EXPECT_EQ(TextRows(console->screen()), MenuRows());
  EXPECT_TRUE(GraphicsBlank(console->screen()));
  EXPECT_EQ(console->screen().cell(20, 17).color, 6);
  EXPECT_EQ(console->screen().cell(24, 5).color, 7);
  EXPECT_EQ(console->screen().cell(20, 14).color, 7);
}

TEST_F(ShellTest, UnboundMenuKeysAreReadAndIgnored) {
  const std::string ignored = "05679ay {right}{left}{up}{down}";
  EXPECT_EQ(Run(ignored + "2"), RunEnd::InputUsedUp);
  const auto segments = Segments();
  const auto waits = console->Waits();
  const std::size_t n = KeysOf(ignored).size();
  ASSERT_GT(waits.size(), n + 1);
  for (std::size_t i = 1; i <= n; ++i) {
    EXPECT_TRUE(segments[i].empty()) << "after ignored key " << i << ": "
                                     << (segments[i].empty() ? "" : Describe(segments[i][0]));
  }
  // The key "2" after them starts the quadrilateral.
  ASSERT_FALSE(segments[n + 1].empty());
  EXPECT_EQ(Describe(segments[n + 1][0]), "ClearScreen");
  EXPECT_EQ(Describe(segments[n + 1][3]), Print(5, kQuestions[1]));
}

TEST_F(ShellTest, UnboundMenuKeysLeaveTheMenuOnTheScreen) {
  Run("8x{up}");
  EXPECT_EQ(TextRows(console->screen()), MenuRows());
  EXPECT_TRUE(GraphicsBlank(console->screen()));
  EXPECT_EQ(state.A, Key{'\x1e'});  // every key read is kept in A
}

TEST_F(ShellTest, ALessonStartsWithHeaderLoadAndFigure) {
  Run("2");
  const auto segments = Segments();
  ASSERT_EQ(segments.size(), 3u);
  const Lines expected = QuadrilateralStartScreen();
  EXPECT_EQ(Describe(segments[1]), expected);
  // The start points, II, IRO and RITU are in place when the figure is drawn.
  const LessonState& at = segments[1][7].state;
  EXPECT_EQ(at.II, 10.0F);
  EXPECT_EQ(at.IRO, 15.0F);
  EXPECT_EQ(at.RITU, 0.2F);
  EXPECT_EQ(at.A, Key{'2'});
}

TEST_F(ShellTest, TheHeaderIsPrintedBeforeTheLessonIsLoaded) {
  Run("3");
  const auto segment = Segments()[1];
  // Until the header is printed no start point of the pentagon is in the state.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(segment[i].state.AX, 0.0F) << Describe(segment[i]);
    EXPECT_EQ(segment[i].state.RITU, 0.0F) << Describe(segment[i]);
  }
  EXPECT_EQ(segment[4].op, Op::PrintText);
  EXPECT_EQ(segment[5].op, Op::DrawPolyline);
  EXPECT_EQ(segment[5].state.AX, 150.0F);
}

struct HeaderCase {
  std::string menuKey;
  std::size_t row;
  Lines header;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << "menu key " << c.menuKey; }

class HeaderTest : public ShellTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderTest, HeaderTextsAndColoursThroughEditing) {
  const HeaderCase& c = GetParam();
  // Start, a move, an unbound key, then "1" ends the editing.
  Run(c.menuKey + "{right}51");
  const auto segments = Segments();
  ASSERT_GE(segments.size(), 5u);
  for (std::size_t s = 1; s <= 4; ++s) {
    const Lines got = Describe(segments[s]);
    ASSERT_GE(got.size(), c.header.size() + 1) << s;
    EXPECT_EQ(got[0], "ClearScreen") << s;
    EXPECT_EQ(Lines(got.begin() + 1, got.begin() + 1 + static_cast<long>(c.header.size())), c.header)
        << "segment " << s;
  }
}

Lines ColouredHeader(std::size_t row) {
  const std::u32string instruction = row == 0 ? kTriangleInstruction : kDigitInstruction;
  return {"SetColor 5", "Locate 24 2", Print(5, kQuestions[row]), "SetColor 7", "Locate 10 22",
          Print(7, instruction)};
}

Lines PlainHeader(std::size_t row) {
  return {"Locate 24 2", Print(6, kQuestions[row]), "Locate 10 22", Print(6, kDigitInstruction)};
}

INSTANTIATE_TEST_SUITE_P(Rows, HeaderTest,
                         ::testing::Values(HeaderCase{"1", 0, ColouredHeader(0)},
                                           HeaderCase{"2", 1, ColouredHeader(1)},
                                           HeaderCase{"3", 2, PlainHeader(2)},
                                           HeaderCase{"4", 3, PlainHeader(3)}));

// Keys of one whole lesson of `row` ending at the end prompt: "1" ends editing at once, then
// every gathering step and the closing key.
std::string WholeLesson(const PolygonLesson& row) {
  return std::string(1, row.menuKey.code()) + "1" + std::string(static_cast<std::size_t>(4 * row.sides + 1), 'x');
}

class EndPromptTest : public ShellTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EndPromptTest, BlankLineThenPromptInColour7OverTheLastPicture) {
  const PolygonLesson& row = kPolygonLessons[GetParam()];
  Run(WholeLesson(row));
  const auto segments = Segments();
  const Lines expected = {"Locate 0 22", Print(7, std::u32string(static_cast<std::size_t>(row.blankWidth), U' ')),
                          "Locate 10 22", Print(7, kEnd)};
  EXPECT_EQ(Describe(segments[segments.size() - 2]), expected);
  const auto rows = TextRows(console->screen());
  EXPECT_EQ(rows[22], std::u32string(10, U' ') + kEnd);
  EXPECT_EQ(rows[2], std::u32string(24, U' ') + kQuestions[GetParam()]);
  EXPECT_FALSE(GraphicsBlank(console->screen()));  // the gathered angles stay under the prompt
}

TEST_P(EndPromptTest, NineGoesBackToAFullMenuOnAClearedScreen) {
  const PolygonLesson& row = kPolygonLessons[GetParam()];
  EXPECT_EQ(Run(WholeLesson(row) + "9"), RunEnd::InputUsedUp);
  const auto segments = Segments();
  EXPECT_EQ(Describe(segments.back()), Lines{});
  EXPECT_EQ(Describe(segments[segments.size() - 2]), MenuCalls());
  EXPECT_EQ(TextRows(console->screen()), MenuRows());
  EXPECT_TRUE(GraphicsBlank(console->screen()));
}

INSTANTIATE_TEST_SUITE_P(Rows, EndPromptTest, ::testing::Values(0u, 1u, 2u, 3u));

TEST_F(ShellTest, AtTheEndPromptOnlyOneEndsAndOtherKeysChangeNothing) {
  const std::string lesson = WholeLesson(Quadrilateral());
  EXPECT_EQ(Run(lesson + "y2x{right}0 1"), RunEnd::LearnerEnded);
  const auto segments = Segments();
  const auto waits = console->Waits();
  const std::size_t first = KeysOf(lesson).size() + 1;  // the segment after "y"
  for (std::size_t i = first; i < first + 6; ++i) {
    EXPECT_EQ(Describe(segments[i]), Lines{}) << "after " << Describe(waits[i - 1]);
  }
  EXPECT_EQ(Describe(segments.back()), Lines{"EndProgram"});
  EXPECT_EQ(Describe(waits.back()), "WaitKey 1");
  EXPECT_EQ(state.A, Key{'1'});
}

TEST_F(ShellTest, ChoosingTheSameLessonAgainStartsFromItsStartPoints) {
  // Edit the quadrilateral, gather it wholly, go back to the menu and choose it again.
  const std::string first = "2{right}{right}{down}66881" + std::string(17, 'x');
  Run(first + "92");
  const auto polylines = console->Only(Op::DrawPolyline);
  ASSERT_GE(polylines.size(), 2u);
  EXPECT_EQ(Describe(polylines.back()),
            "DrawPolyline (300,50) (80,200) (300,350) (520,200) (300,50) c15");
  EXPECT_EQ(state.AX, 300.0F);
  EXPECT_EQ(state.CY, 350.0F);
}

// For every segment of the run, whether it discards keys, and that it does so only at its end.
std::vector<bool> FlushingSegments(const RecordingConsole& console) {
  std::vector<bool> out;
  for (const auto& segment : console.Segments()) {
    bool polled = false;
    bool drewAfterPoll = false;
    for (const Call& c : segment) {
      if (c.op == Op::PollKey) polled = true;
      if (polled && c.IsDrawing()) {
        // Only the centre marker may follow the discarding: it is drawn before every gathering wait.
        drewAfterPoll = drewAfterPoll || !(c.op == Op::DrawCircle && c.radius == 3.0F);
      }
    }
    EXPECT_FALSE(drewAfterPoll);
    out.push_back(polled);
  }
  return out;
}

TEST_F(ShellTest, KeysAreDiscardedOnlyAfterARedrawInEditingOrGathering) {
  // menu 2 | move | unbound | digit move | "1" ends editing | three steps | "1" ends gathering
  // | "y" ignored | "9" back to the menu | "8" ignored at the menu
  EXPECT_EQ(Run("2{right}561xxx1y98"), RunEnd::InputUsedUp);
  const std::vector<bool> expected = {false, false, true,  false, true,  false, true,
                                      true,  true,  false, false, false, false, false};
  EXPECT_EQ(FlushingSegments(*console), expected);
}

TEST_F(ShellTest, DiscardingReadsUntilNothingIsPendingAndEmptiesA) {
  console->Type("2{right}");
  // Three keys typed while the move is drawn.
  console->TypeWhileDrawing("ab1", 2, 4);
  RunProgram(*console, state);
  const auto segments = console->Segments();
  ASSERT_EQ(segments.size(), 4u);
  Lines polls;
  for (const Call& c : segments[2]) {
    if (c.op == Op::PollKey) polls.push_back(Describe(c));
  }
  EXPECT_EQ(polls, (Lines{"PollKey a", "PollKey b", "PollKey 1", "PollKey ''"}));
  EXPECT_EQ(Describe(segments[2].back()), "PollKey ''");
  EXPECT_TRUE(state.A.empty());
  EXPECT_EQ(state.AX, 310.0F);
}

TEST(FlushKeys, WithNothingPendingPollsOnce) {
  auto console = std::make_unique<RecordingConsole>();
  LessonState state{};
  state.A = Key{'q'};
  FlushKeys(*console, state);
  EXPECT_EQ(Describe(console->calls()), Lines{"PollKey ''"});
  EXPECT_TRUE(state.A.empty());
}

TEST(PrintLessonHeader, ClearsNothingAndSetsNoColourWithoutOne) {
  auto console = std::make_unique<RecordingConsole>();
  console->SetColor(3);
  console->ClearLog();
  PrintLessonHeader(*console, Hexagon());
  EXPECT_EQ(Describe(console->calls()),
            (Lines{"Locate 24 2", Print(3, kQuestions[3]), "Locate 10 22", Print(3, kDigitInstruction)}));
}

}  // namespace
}  // namespace gaikaku
