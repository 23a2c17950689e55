// The gaikaku-replay program end to end: its command line, its reports and its pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/paper_marks.h"
#include "console/paper_palette.h"
#include "console/palette.h"
#include "lesson/lesson_state.h"
#include "replay/replay_frontend.h"
#include "shell/program.h"
#include "tests/expected_texts.h"
#include "tests/replay_run.h"

namespace gaikaku {
namespace {

namespace fs = std::filesystem;
using testing::Utf8;

constexpr int kWidth = 640;
constexpr int kHeight = 400;

using testing::CommandResult;
using testing::ReadFile;
using testing::ReadPgm;
using testing::ReadPngRgb;
using Result = CommandResult;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ReplayTest : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch;
  const fs::path& dir = scratch.path();

  Result Run(const std::vector<std::string>& args, const testing::RunOptions& options = {}) {
    std::vector<std::string> argv = {GAIKAKU_REPLAY_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    Result r = testing::RunCommand(argv, dir, options);
    if (r.exit == -1) ADD_FAILURE() << r.err;
    return r;
  }

  Result Keys(const std::string& script, std::vector<std::string> more = {}) {
    more.insert(more.begin(), {"--keys", script});
    return Run(more);
  }

  std::optional<testing::Picture> Screen(const std::string& script) {
    const fs::path pgm = dir / "screen.pgm";
    const Result r = Keys(script, {"--screen", pgm.string()});
    EXPECT_EQ(r.exit, 0) << r.err;
    return ReadPgm(pgm);
  }
};

// The replay tool prints the fields in the order of the lesson's one table of names (whose order
// and members lesson_state_test.cpp checks).
constexpr std::size_t kFieldCount = std::size(kNumberFields);

TEST_F(ReplayTest, StateAtTheMenuIsEveryFieldZeroThenABareAAndEndedNo) {
  const Result r = Run({"--state"});
  EXPECT_EQ(r.exit, 0) << r.err;
  std::string expected;
  for (const NamedField& f : kNumberFields) expected += std::string(f.name) + " 0\n";
  expected += "A\nended no\n";
  EXPECT_EQ(r.out, expected);
}

TEST_F(ReplayTest, StateValuesInTheirShortestForm) {
  const Result r = Keys("3", {"--state"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const auto lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), kFieldCount + 2);
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')), kNumberFields[i].name) << i;
  }
  for (const char* line : {"RITU 0.2", "FY -100", "GX -190", "TENX 491.5", "TENY 110", "IRO5 2", "II 10",
                           "IRO 15", "AX 150", "JX 790", "CON 0", "LX 0"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  EXPECT_EQ(lines[kFieldCount], "A 3");
  EXPECT_EQ(lines.back(), "ended no");
}

TEST_F(ReplayTest, StateShowsHalvesAndNegativeHalves) {
  const Result r = Keys("21xxxxx", {"--state"});
  const auto lines = SplitLines(r.out);
  for (const char* line : {"TX 305", "TY 312.5", "HX 85", "HY 462.5", "BY 162.5", "CON 4", "SACY -150"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  EXPECT_EQ(lines[kFieldCount], "A");  // emptied by the last step's discarding
}

TEST_F(ReplayTest, StateAfterAWholeQuadrilateralGatheringFromItsStartPoints) {
  const Result r = Keys("21x{right}9{up}a5 {left}{down}0y7383z2", {"--state"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const std::string expected =
      "AX 540\nAY 50\nBX 100\nBY 50\nCX 100\nCY 350\nDX 540\nDY 350\nEX 0\nEY 0\nKX 0\nKY 0\n"
      "FX 540\nFY 50\nGX 100\nGY 50\nHX 100\nHY 350\nIX 540\nIY 350\nJX 0\nJY 0\nLX 0\nLY 0\n"
      "RX 320\nRY 200\nSX 320\nSY 200\nTX 320\nTY 200\nUX 320\nUY 200\nVX 0\nVY 0\nWX 0\nWY 0\n"
      "SAAX 20\nSAAY 150\nSABX 240\nSABY 0\nSACX 20\nSACY -150\nSADX -200\nSADY 0\n"
      "SAEX 0\nSAEY 0\nSAKX 0\nSAKY 0\nTYUX 320\nTYUY 200\nII 10\nIRO 15\nRITU 0.2\nKAI 4\nCON 15\n"
      "IRO5 3\nXX1 320\nXX2 540\nXX3 100\nYY1 200\nYY2 350\nYY3 350\nTENX 320\nTENY 215\n"
      "A 2\nended no\n";
  EXPECT_EQ(r.out, expected);
}

TEST_F(ReplayTest, LastKeyInScriptNotationAndEnded) {
  EXPECT_EQ(SplitLines(Keys("{right}", {"--state"}).out).at(kFieldCount), "A {right}");
  EXPECT_EQ(SplitLines(Keys("x{down}", {"--state"}).out).at(kFieldCount), "A {down}");
  const Result ended = Keys("211" "1", {"--state"});
  EXPECT_EQ(ended.exit, 0) << ended.err;
  const auto lines = SplitLines(ended.out);
  EXPECT_EQ(lines.at(kFieldCount), "A 1");
  EXPECT_EQ(lines.back(), "ended yes");
  // Keys after the end are never read.
  EXPECT_EQ(SplitLines(Keys("2111xyz", {"--state"}).out).back(), "ended yes");
}

std::string MenuText() {
  std::vector<std::string> rows(25, "|");
  rows[5] = "|" + std::string(24, ' ') + Utf8(testing::kTitle);
  for (int i = 0; i < 4; ++i) rows[static_cast<std::size_t>(8 + 2 * i)] = "|" + std::string(20, ' ') + Utf8(testing::kMenu[i]);
  rows[17] = "|" + std::string(20, ' ') + Utf8(testing::kPrompt);
  std::string out;
  for (const std::string& row : rows) out += row + "\n";
  return out;
}

TEST_F(ReplayTest, TextShowsTheGridRowByRow) {
  const Result r = Run({"--text"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, MenuText());
}

TEST_F(ReplayTest, TextAtTheEndPromptAfterAGathering) {
  const Result r = Keys("21" + std::string(17, 'x'), {"--text"});
  const auto rows = SplitLines(r.out);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[2], "|" + std::string(24, ' ') + Utf8(testing::kQuestions[1]));
  EXPECT_EQ(rows[22], "|" + std::string(10, ' ') + Utf8(testing::kEnd));
  for (std::size_t i = 0; i < 25; ++i) {
    if (i != 2 && i != 22) {
      EXPECT_EQ(rows[i], "|") << i;
    }
  }
}

TEST_F(ReplayTest, TextWhileGatheringShowsTheMessageOverTheInstruction) {
  const auto rows = SplitLines(Keys("31", {"--text"}).out);
  ASSERT_EQ(rows.size(), 25u);
  std::u32string message = testing::kGathering;
  while (message.back() == U' ') message.pop_back();
  EXPECT_EQ(rows[22], "|  " + Utf8(message));
}

TEST_F(ReplayTest, ScreenIsAPgmOfPaletteNumbers) {
  int maxval = 0;
  const fs::path pgm = dir / "menu.pgm";
  ASSERT_EQ(Run({"--screen", pgm.string()}).exit, 0);
  const auto picture = ReadPgm(pgm, &maxval);
  ASSERT_TRUE(picture.has_value());
  EXPECT_GE(maxval, 15);
  EXPECT_LE(maxval, 255);
  for (unsigned char p : picture->pixels) ASSERT_LE(p, 15);
  // The title in colour 7 in its cells (columns 24-39, row 5); the prompt in 6 on row 17.
  EXPECT_GT(picture->Count(7, 192, 80, 320, 96), 100);
  EXPECT_GT(picture->Count(6, 160, 272, 448, 288), 100);
  EXPECT_EQ(picture->Count(6, 0, 0, kWidth, 272), 0);
  EXPECT_EQ(picture->Count(0, 0, 0, kWidth, 80), kWidth * 80);
}

TEST_F(ReplayTest, QuadrilateralStartFigureAtPixelsThatProveIt) {
  const auto p = Screen("2");
  ASSERT_TRUE(p.has_value());
  // The outline on side A-B at (190, 125), in colour 15.
  EXPECT_EQ(p->at(190, 125), 15);
  EXPECT_EQ(p->at(190, 120), 0);
  // Slot B's dot, colour 5, around (80, 185), radius 4.
  for (auto [x, y] : {std::pair{76, 185}, {84, 185}, {80, 181}, {80, 189}}) EXPECT_EQ(p->at(x, y), 5) << x << "," << y;
  EXPECT_EQ(p->at(80, 192), 0);
  EXPECT_EQ(p->at(87, 185), 0);
  // Slot B's letter "Ａ" in 11, with its top-left at (48, 200), and nowhere else.
  EXPECT_GT(p->Count(11, 48, 200, 64, 216), 10);
  EXPECT_EQ(p->Count(11, 0, 0, kWidth, kHeight), p->Count(11, 48, 200, 64, 216));
  // Slot A's letter "Ｄ" in 13 beside its vertex (300, 50).
  EXPECT_GT(p->Count(13, 268, 50, 284, 66), 10);
  // Slot C's extension runs from (300, 350) to (80, 500), off the bottom: it is drawn up to the
  // surface's last row, which it meets near x = 228.
  EXPECT_EQ(p->at(228, 399), 15);
}

TEST_F(ReplayTest, PentagonDotOnAHalfPixelCentre) {
  const auto p = Screen("3");
  ASSERT_TRUE(p.has_value());
  // Slot A's dot about (169.5, 45) in colour 6.
  for (auto [x, y] : {std::pair{166, 45}, {172, 45}, {169, 41}, {170, 49}, {169, 45}}) {
    EXPECT_EQ(p->at(x, y), 6) << x << "," << y;
  }
  EXPECT_EQ(p->at(163, 45), 0);
  EXPECT_EQ(p->at(169, 52), 0);
}

TEST_F(ReplayTest, FinishedGatheringShowsDotsAroundTheCentre) {
  const auto p = Screen("21" + std::string(17, 'x'));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->at(320, 200), 15);  // the centre marker
  EXPECT_EQ(p->at(342, 204), 6);   // A's dot at (342, 200)
  EXPECT_EQ(p->at(324, 185), 5);   // B's dot at (320, 185)
  EXPECT_EQ(p->at(298, 196), 4);   // C's dot at (298, 200)
  EXPECT_EQ(p->at(316, 215), 3);   // D's dot at (320, 215)
  // The rays from the centre towards (100, 50) pass (210, 125).
  EXPECT_EQ(p->at(210, 125), 15);
  for (int color : {13, 11, 9}) EXPECT_EQ(p->Count(color, 0, 0, kWidth, kHeight), 0) << color;
}

// Pixels of a decoded PNG that are not the colour of the PGM's palette number in `palette`.
int Mismatches(const std::vector<unsigned char>& rgb, const testing::Picture& indexed, const Palette& palette) {
  int mismatches = 0;
  for (std::size_t i = 0; i < indexed.pixels.size(); ++i) {
    const Rgb c = palette[indexed.pixels[i]];
    mismatches += (rgb[3 * i] != c.r || rgb[3 * i + 1] != c.g || rgb[3 * i + 2] != c.b) ? 1 : 0;
  }
  return mismatches;
}

TEST_F(ReplayTest, PngIsTheSamePictureInThePalettesColours) {
  const fs::path pgm = dir / "s.pgm";
  const fs::path png = dir / "s.png";
  ASSERT_EQ(Keys("4{right}", {"--screen", pgm.string(), "--png", png.string()}).exit, 0);
  const std::string bytes = ReadFile(png);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto rgb = ReadPngRgb(png);
  ASSERT_TRUE(rgb.has_value());
  const auto indexed = ReadPgm(pgm);
  ASSERT_TRUE(indexed.has_value());
  EXPECT_EQ(Mismatches(*rgb, *indexed, kPalette), 0);
}

// --paper: the same picture on white, for worksheets, each angle dot with its shape, in --png
// and in every --frames picture; the PGM of palette numbers is the same with it as without.
TEST_F(ReplayTest, PaperWritesThePicturesInThePaperColours) {
  const fs::path pgm = dir / "s.pgm";
  const fs::path screenPgm = dir / "screen.pgm";
  const fs::path png = dir / "paper.png";
  const fs::path frames = dir / "frames";
  ASSERT_EQ(Keys("4{right}", {"--paper", "--screen", pgm.string(), "--png", png.string(), "--frames", frames.string()}).exit, 0);
  ASSERT_EQ(Keys("4{right}", {"--screen", screenPgm.string()}).exit, 0);
  EXPECT_EQ(ReadFile(pgm), ReadFile(screenPgm));
  const auto indexed = ReadPgm(pgm);
  ASSERT_TRUE(indexed.has_value());
  const auto rgb = ReadPngRgb(png);
  ASSERT_TRUE(rgb.has_value());
  // Every pixel is its PGM palette number in the paper colours, but for the angle dots' shapes:
  // ground pixels near a dot of some colour taking that colour.
  int marked = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
      const auto is = [&](const Rgb& c) { return (*rgb)[3 * i] == c.r && (*rgb)[3 * i + 1] == c.g && (*rgb)[3 * i + 2] == c.b; };
      if (is(kPaperPalette[indexed->pixels[i]])) continue;
      ASSERT_EQ(indexed->at(x, y), 0) << x << "," << y;
      int color = 1;
      while (color <= 6 && !is(kPaperPalette[static_cast<std::size_t>(color)])) ++color;
      ASSERT_LE(color, 6) << x << "," << y << " is no dot colour";
      const int x0 = std::max(0, x - kMarkReach);
      const int y0 = std::max(0, y - kMarkReach);
      EXPECT_GT(indexed->Count(color, x0, y0, std::min(kWidth, x + kMarkReach + 1), std::min(kHeight, y + kMarkReach + 1)), 0)
          << x << "," << y << " has no dot of colour " << color << " near";
      ++marked;
    }
  }
  EXPECT_GT(marked, 0);
  // The very picture the window session saves for paper, at its own scale: the frame and dots of
  // the same keys, through EncodePicture.
  ReplayFrontend frontend(*ParseKeyScript("4{right}").script);
  Program program(frontend);
  program.Run();
  auto frame = std::make_unique<Frame>();
  program.screen().Compose(*frame);
  EXPECT_EQ(std::vector<unsigned char>(frame->begin(), frame->end()), indexed->pixels);
  const std::vector<std::uint8_t> expected = EncodePicture(*frame, program.screen().dots(), 1, PictureColours::Paper);
  EXPECT_EQ(ReadFile(png), std::string(expected.begin(), expected.end()));
  // The ground is white: the top left corner is blank in every lesson picture.
  EXPECT_EQ(indexed->at(0, 0), 0);
  EXPECT_EQ((std::vector<unsigned char>(rgb->begin(), rgb->begin() + 3)), (std::vector<unsigned char>{255, 255, 255}));
  // The frames: menu, the hexagon, the move; the last one is the final picture.
  EXPECT_EQ(std::distance(fs::directory_iterator(frames), fs::directory_iterator()), 3);
  EXPECT_EQ(ReadPngRgb(frames / "0003.png"), rgb);
  const auto menu = ReadPngRgb(frames / "0001.png");
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ((std::vector<unsigned char>(menu->begin(), menu->begin() + 3)), (std::vector<unsigned char>{255, 255, 255}));
}

TEST_F(ReplayTest, FramesAreWrittenAtEveryWait) {
  const fs::path frames = dir / "frames" / "nested";
  const fs::path png = dir / "last.png";
  ASSERT_EQ(Keys("2{right}", {"--frames", frames.string(), "--png", png.string()}).exit, 0);
  for (const char* name : {"0001.png", "0002.png", "0003.png"}) {
    EXPECT_TRUE(ReadPngRgb(frames / name).has_value()) << name;
  }
  EXPECT_FALSE(fs::exists(frames / "0004.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(frames), fs::directory_iterator()), 3);
  // The last frame is the final picture; the first is the menu.
  EXPECT_EQ(ReadPngRgb(frames / "0003.png"), ReadPngRgb(png));
  EXPECT_NE(ReadPngRgb(frames / "0001.png"), ReadPngRgb(png));
  const auto menu = ReadPngRgb(frames / "0001.png");
  const fs::path menuPng = dir / "menu.png";
  ASSERT_EQ(Run({"--png", menuPng.string()}).exit, 0);
  EXPECT_EQ(menu, ReadPngRgb(menuPng));
}

TEST_F(ReplayTest, FramesOfAWholeLessonEndingInTheProgramsEnd) {
  const fs::path frames = dir / "f";
  const Result r = Keys("21" + std::string(17, 'x') + "1", {"--frames", frames.string(), "--state"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out).back(), "ended yes");
  // Menu, editing, 17 gathering waits and the end prompt.
  EXPECT_EQ(std::distance(fs::directory_iterator(frames), fs::directory_iterator()), 20);
  EXPECT_TRUE(fs::exists(frames / "0020.png"));
}

struct BadScript {
  const char* script;
  int position;  // 1-based place of the fault
};

void PrintTo(const BadScript& b, std::ostream* os) { *os << b.script; }

class MalformedScriptTest : public ReplayTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(MalformedScriptTest, IsRefusedBeforeAnythingRuns) {
  const BadScript& bad = GetParam();
  const fs::path png = dir / "never.png";
  const fs::path frames = dir / "never-frames";
  const Result r =
      Keys(bad.script, {"--state", "--text", "--png", png.string(), "--frames", frames.string()});
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(png));
  EXPECT_FALSE(fs::exists(frames));
  // The message names the position as a number of its own.
  const std::string pos = std::to_string(bad.position);
  bool named = false;
  for (std::size_t at = r.err.find(pos); at != std::string::npos; at = r.err.find(pos, at + 1)) {
    const bool before = at == 0 || !std::isdigit(static_cast<unsigned char>(r.err[at - 1]));
    const bool after = at + pos.size() >= r.err.size() || !std::isdigit(static_cast<unsigned char>(r.err[at + pos.size()]));
    named = named || (before && after);
  }
  EXPECT_TRUE(named) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Scripts, MalformedScriptTest,
                         ::testing::Values(BadScript{"{foo}", 1}, BadScript{"12{bar}3", 3},
                                           BadScript{"21xx(12", 5}, BadScript{"2x1)", 4},
                                           BadScript{"234{right", 4}, BadScript{"{Right}", 1},
                                           BadScript{"1234567{}", 8}));

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Everything under `folder`, as paths relative to it; a folder's with a trailing "/".
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string() + (entry.is_directory() ? "/" : ""));
  }
  return names;
}

// `text` with every "{out}" standing for `out`.
std::string WithFolder(std::string text, const fs::path& out) {
  for (std::size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, out.string());
  return text;
}

struct WriteFailure {
  const char* name;
  std::vector<std::string> args;   // "{out}" is the test's output folder
  std::vector<std::string> made;   // made there first: a folder with a trailing "/", else a file
  std::string message;             // the whole of standard error after "gaikaku-replay: "
  std::vector<std::string> after;  // the output folder's whole listing afterwards
};

void PrintTo(const WriteFailure& w, std::ostream* os) { *os << w.name; }

class ReplayWriteFailureTest : public ReplayTest,
                               public ::testing::WithParamInterface<WriteFailure> {};

// A write that fails says which file and why, exits with 1, and leaves nothing of itself: no
// partial file, no temporary file, and what was there before as it was.
TEST_P(ReplayWriteFailureTest, NamesTheFileAndItsCauseAndLeavesNothingBehind) {
  const WriteFailure& w = GetParam();
  const fs::path out = dir / "out";
  fs::create_directory(out);
  for (const std::string& name : w.made) {
    if (name.ends_with('/')) {
      fs::create_directories(out / name);
    } else {
      WriteText(out / name, "older\n");
    }
  }
  std::vector<std::string> args;
  for (const std::string& arg : w.args) args.push_back(WithFolder(arg, out));
  const Result r = Run(args);
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "gaikaku-replay: " + WithFolder(w.message, out) + "\n");
  EXPECT_EQ(Listing(out), std::set<std::string>(w.after.begin(), w.after.end()));
  for (const std::string& name : w.made) {
    if (!name.ends_with('/')) {
      EXPECT_EQ(ReadFile(out / name), "older\n") << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ReplayWriteFailureTest,
    ::testing::Values(
        WriteFailure{"PngToAFullDevice", {"--png", "/dev/full"}, {},
                     "cannot write /dev/full: No space left on device", {}},
        WriteFailure{"PgmToAFullDevice", {"--screen", "/dev/full"}, {},
                     "cannot write /dev/full: No space left on device", {}},
        WriteFailure{"PngOverAFolder", {"--png", "{out}/p.png"}, {"p.png/", "p.png/inside"},
                     "cannot write {out}/p.png: Is a directory", {"p.png/", "p.png/inside"}},
        WriteFailure{"PgmOverAFolder", {"--screen", "{out}/p.pgm"}, {"p.pgm/"},
                     "cannot write {out}/p.pgm: Is a directory", {"p.pgm/"}},
        WriteFailure{"PngInAMissingFolder", {"--png", "{out}/missing/p.png"}, {},
                     "cannot write {out}/missing/p.png: No such file or directory", {}},
        WriteFailure{"PngUnderAPlainFile", {"--png", "{out}/plain/p.png"}, {"plain"},
                     "cannot write {out}/plain/p.png: Not a directory", {"plain"}},
        WriteFailure{"FrameOverAFolder", {"--keys", "2", "--frames", "{out}/f"}, {"f/", "f/0002.png/"},
                     "cannot write {out}/f/0002.png: Is a directory", {"f/", "f/0001.png", "f/0002.png/"}},
        WriteFailure{"FramesFolderIsAPlainFile", {"--frames", "{out}/plain"}, {"plain"},
                     "cannot make the folder {out}/plain: Not a directory", {"plain"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A write cut short (here by a file size limit, which holds for root too) keeps the older file
// whole: the new picture goes to a file of its own until it is complete.
TEST_F(ReplayTest, AWriteCutShortKeepsTheOlderFile) {
  struct Target {
    const char* option;
    const char* target;  // in the output folder
    const char* file;    // the file that is written there
  };
  for (const Target& t : {Target{"--png", "p.png", "p.png"}, Target{"--screen", "p.pgm", "p.pgm"},
                          Target{"--frames", "f", "f/0001.png"}}) {
    SCOPED_TRACE(t.option);
    const fs::path out = dir / "out";
    fs::remove_all(out);
    fs::create_directories((out / t.file).parent_path());
    WriteText(out / t.file, "older\n");
    const std::set<std::string> before = Listing(out);
    // Each picture of the quadrilateral is larger than 4096 bytes; so is the first frame.
    const Result r = Run({"--keys", "2", t.option, (out / t.target).string()}, {.file_size_limit = 4096});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "gaikaku-replay: cannot write " + (out / t.file).string() + ": File too large\n");
    EXPECT_EQ(ReadFile(out / t.file), "older\n");
    EXPECT_EQ(Listing(out), before);
  }
}

TEST_F(ReplayTest, AWrittenFileTakesTheOlderOnesPlaceAndPermissions) {
  const fs::path out = dir / "out";
  fs::create_directory(out);
  WriteText(out / "p.png", "older\n");
  fs::permissions(out / "p.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("p.png", out / "link.png");
  // Through the link, the file it names is replaced and the link stays.
  ASSERT_EQ(Run({"--keys", "2", "--png", (out / "link.png").string()}).exit, 0);
  EXPECT_TRUE(fs::is_symlink(out / "link.png"));
  EXPECT_TRUE(ReadPngRgb(out / "p.png").has_value());
  EXPECT_EQ(fs::status(out / "p.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Listing(out), (std::set<std::string>{"link.png", "p.png"}));
  // A new file has the permissions any new file gets, not those of a private temporary file.
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(Run({"--png", (out / "new.png").string()}).exit, 0);
  EXPECT_EQ(static_cast<mode_t>(fs::status(out / "new.png").permissions()), 0666 & ~mask);
}

class ReplayFailedOutputTest : public ReplayTest,
                               public ::testing::WithParamInterface<std::vector<std::string>> {};

// The reports are buffered: a failure may show only at the final flush, and is still told.
TEST_P(ReplayFailedOutputTest, IsToldAndGivesExitOne) {
  const Result r = Run(GetParam(), {.output = "/dev/full"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "gaikaku-replay: cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Reports, ReplayFailedOutputTest,
                         ::testing::Values(std::vector<std::string>{"--state"},
                                           std::vector<std::string>{"--text"},
                                           std::vector<std::string>{"--keys", "2", "--state", "--text"},
                                           std::vector<std::string>{"--help"}));

// 25,000 keys, 162 KB in the notation: more than one argument may be (128 KiB). Only its last
// key moves the vertex for good, so a script read short ends elsewhere.
std::string ScriptPastTheArgumentLimit() {
  std::string script = "2";
  for (int i = 0; i < 12499; ++i) script += "{right}{left}";
  return script + "{down}";
}

TEST_F(ReplayTest, AScriptPastTheArgumentLimitFromAFileOrStandardInput) {
  const std::string script = ScriptPastTheArgumentLimit();
  ASSERT_GT(script.size(), 128u * 1024);
  const fs::path file = dir / "keys.txt";
  WriteText(file, script + "\n");
  const Result shortWay = Keys("2{down}", {"--state"});
  ASSERT_EQ(shortWay.exit, 0) << shortWay.err;
  ASSERT_NE(shortWay.out, Keys("2", {"--state"}).out);
  const Result fromFile = Run({"--keys-file", file.string(), "--state"});
  EXPECT_EQ(fromFile.exit, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, shortWay.out);
  const Result fromInput = Run({"--keys-file", "-", "--state"}, {.input = file});
  EXPECT_EQ(fromInput.exit, 0) << fromInput.err;
  EXPECT_EQ(fromInput.out, shortWay.out);
}

TEST_F(ReplayTest, AScriptFilesLineEndsAtItsEndAreNotKeys) {
  struct Case {
    const char* content;
    const char* sameAs;  // the script given by --keys that runs the same
  };
  for (const Case& c : {Case{"2{right}\n", "2{right}"}, Case{"2{right}\n\n\n", "2{right}"},
                        Case{"2{right}\r\n", "2{right}"}, Case{"21 \n", "21 "}, Case{"", ""},
                        Case{"\n", ""}}) {
    SCOPED_TRACE(c.content);
    const fs::path file = dir / "keys.txt";
    WriteText(file, c.content);
    const Result r = Run({"--keys-file", file.string(), "--state"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, Keys(c.sameAs, {"--state"}).out);
  }
}

TEST_F(ReplayTest, AScriptFilesFaultIsNamedWithTheFileAndPosition) {
  struct Case {
    const char* content;
    int position;
  };
  for (const Case& c : {Case{"2\n{right}", 2}, Case{"2{right}\n(", 9}, Case{"21{foo}\n", 3}}) {
    SCOPED_TRACE(c.content);
    const fs::path file = dir / "keys.txt";
    WriteText(file, c.content);
    const Result r = Run({"--keys-file", file.string(), "--state"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    const std::string prefix =
        "gaikaku-replay: --keys-file " + file.string() + ": position " + std::to_string(c.position) + ": ";
    EXPECT_EQ(r.err.substr(0, prefix.size()), prefix);
  }
}

TEST_F(ReplayTest, AKeysFileThatCannotBeReadIsNamedWithTheCause) {
  fs::create_directory(dir / "folder");
  const fs::path png = dir / "never.png";
  for (auto [file, cause] : {std::pair{dir / "missing.txt", "No such file or directory"},
                             std::pair{dir / "folder", "Is a directory"}}) {
    SCOPED_TRACE(file);
    const Result r = Run({"--keys-file", file.string(), "--state", "--png", png.string()});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "gaikaku-replay: cannot read " + file.string() + ": " + cause + "\n");
    EXPECT_FALSE(fs::exists(png));
  }
}

// A keys file holds at most 8 MiB, its line ends included: one that holds exactly that runs,
// one byte more is refused before anything is read past it or run, and a device that never
// ends is refused as soon as it has given that much.
TEST_F(ReplayTest, AKeysFileHoldsEightMebibytesAtMost) {
  constexpr std::size_t kMost = 8 * 1024 * 1024;
  const std::string script = "2{right}";
  const Result expected = Keys(script, {"--state"});
  ASSERT_EQ(expected.exit, 0) << expected.err;
  const fs::path png = dir / "never.png";
  const auto tooLong = [](const std::string& source) {
    return "gaikaku-replay: --keys-file " + source + ": more than 8388608 bytes (8 MiB), the most a keys file may hold\n";
  };
  for (const std::size_t size : {kMost, kMost + 1}) {
    SCOPED_TRACE(size);
    const fs::path file = dir / "keys.txt";
    WriteText(file, script + std::string(size - script.size(), '\n'));
    ASSERT_EQ(fs::file_size(file), size);
    for (const bool fromInput : {false, true}) {
      const Result r = fromInput ? Run({"--keys-file", "-", "--state", "--png", png.string()}, {.input = file})
                                 : Run({"--keys-file", file.string(), "--state", "--png", png.string()});
      if (size == kMost) {
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, expected.out);
        EXPECT_TRUE(fs::exists(png));
        fs::remove(png);
      } else {
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, tooLong(fromInput ? "-" : file.string()));
        EXPECT_FALSE(fs::exists(png));
      }
    }
  }
  // No end at all: refused once 8 MiB have come, from the file or on standard input.
  const Result zero = Run({"--keys-file", "/dev/zero", "--state"});
  EXPECT_EQ(zero.exit, 2);
  EXPECT_EQ(zero.err, tooLong("/dev/zero"));
  const Result zeroInput = Run({"--keys-file", "-", "--state"}, {.input = "/dev/zero"});
  EXPECT_EQ(zeroInput.exit, 2);
  EXPECT_EQ(zeroInput.err, tooLong("-"));
}

// Memory that runs out ends the run with a message and exit status 1, never an exception that
// nothing catches. Under a 256 MiB limit, a keys file of 8 MiB in one group (every key arriving
// at once) cannot even be read into items.
TEST_F(ReplayTest, MemoryThatRunsOutIsToldNotAnUncaughtException) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  const fs::path file = dir / "keys.txt";
  WriteText(file, "(" + std::string(8 * 1024 * 1024 - 2, 'x') + ")");
  const Result r = testing::RunCommand(
      {"/bin/sh", "-c", "ulimit -v 262144 && exec \"$0\" \"$@\"", GAIKAKU_REPLAY_PROGRAM, "--keys-file",
       file.string(), "--state"},
      dir);
  EXPECT_EQ(r.exit, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "gaikaku-replay: not enough memory for this run\n");
}

// A bad item of any length is told in a line, not echoed whole.
TEST_F(ReplayTest, ABadItemOfAMegabyteIsToldInAShortMessage) {
  const fs::path file = dir / "keys.txt";
  WriteText(file, "2" + std::string(1000000, '{') + "}");
  const Result fromFile = Run({"--keys-file", file.string(), "--state"});
  EXPECT_EQ(fromFile.exit, 2);
  EXPECT_EQ(fromFile.out, "");
  const std::string told =
      "gaikaku-replay: --keys-file " + file.string() + ": position 2: unknown name {" + std::string(32, '{') + "...} (known: ";
  EXPECT_TRUE(fromFile.err.starts_with(told)) << fromFile.err.substr(0, 200);
  EXPECT_LT(fromFile.err.size(), 400U + file.string().size());
  // As long as one argument may be.
  const Result fromArgument = Keys(std::string(100000, '{') + "}", {"--state"});
  EXPECT_EQ(fromArgument.exit, 2);
  EXPECT_LT(fromArgument.err.size(), 400U);
  EXPECT_NE(fromArgument.err.find("position 1: unknown name {" + std::string(32, '{') + "..."), std::string::npos)
      << fromArgument.err.substr(0, 200);
}

TEST_F(ReplayTest, AnUnknownArgumentIsQuotedWholeUpTo32BytesThenCut) {
  struct Case {
    std::string argument;
    std::string quoted;
  };
  const std::string edge = "--" + std::string(30, 'x');  // 32 bytes
  const Case cases[] = {
      {"--bogus", "'--bogus'"},
      {edge, "'" + edge + "'"},
      {edge + "y", "'" + edge + "...' (33 bytes)"},
      {std::string(100000, 'z'), "'" + std::string(32, 'z') + "...' (100000 bytes)"},
  };
  for (const Case& c : cases) {
    const Result r = Run({c.argument});
    EXPECT_EQ(r.exit, 2);
    const std::string told = "gaikaku-replay: unknown argument " + c.quoted + "\nusage: ";
    EXPECT_TRUE(r.err.starts_with(told)) << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 4000U);
  }
}

TEST_F(ReplayTest, KeysAndAKeysFileTogetherAreAUsageError) {
  const fs::path file = dir / "keys.txt";
  WriteText(file, "2");
  const fs::path png = dir / "never.png";
  const Result r = Run({"--keys", "3", "--keys-file", file.string(), "--state", "--png", png.string()});
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.out, "");
  const std::string message = "gaikaku-replay: --keys and --keys-file cannot be given together\n";
  EXPECT_EQ(r.err.substr(0, message.size()), message);
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(ReplayTest, ExitZeroWhenStoppedAtAWaitOrEnded) {
  EXPECT_EQ(Run({}).exit, 0);
  EXPECT_EQ(Keys("2{right}{up}6").exit, 0);
  EXPECT_EQ(Keys("21" + std::string(17, 'x') + "1").exit, 0);
  EXPECT_EQ(Keys("2111").exit, 0);
}

TEST_F(ReplayTest, GroupedKeysArriveTogether) {
  // Alone: the move, then "1" ends the editing and the gathering is set up.
  auto lines = SplitLines(Keys("2{right}1", {"--state"}).out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CON -1"), lines.end());
  // Together: "1" is pending while the move is drawn and is thrown away.
  lines = SplitLines(Keys("2({right}1)", {"--state"}).out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CON 0"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AX 310"), lines.end());
  EXPECT_EQ(lines.at(kFieldCount), "A");
  // Typed ahead with the menu key: no discarding before the first editing wait.
  lines = SplitLines(Keys("(21)", {"--state"}).out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CON -1"), lines.end());
  lines = SplitLines(Keys("(2{right})", {"--state"}).out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AX 310"), lines.end());
  // A space is a key like any other: one gathering step.
  lines = SplitLines(Keys("21 ", {"--state"}).out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CON 0"), lines.end());
}

}  // namespace
}  // namespace gaikaku

namespace gaikaku {
namespace {

// A tap on the menu's second line replays as its digit: the same picture and state as "2".
TEST_F(ReplayTest, ATapOnAMenuLineReplaysAsItsDigit) {
  const fs::path tapped = dir / "tapped.png";
  const fs::path typed = dir / "typed.png";
  const Result tap = Keys("{press 200,168}{release 200,168}", {"--state", "--png", tapped.string()});
  const Result key = Keys("2", {"--state", "--png", typed.string()});
  ASSERT_EQ(tap.exit, 0) << tap.err;
  ASSERT_EQ(key.exit, 0) << key.err;
  EXPECT_EQ(tap.out, key.out);
  EXPECT_EQ(ReadFile(tapped), ReadFile(typed));
  // Off the line, nothing is chosen: the menu stays.
  const Result off = Keys("{press 200,150}{release 200,150}", {"--state"});
  EXPECT_EQ(off.out, Keys("", {"--state"}).out);
}

}  // namespace
}  // namespace gaikaku
