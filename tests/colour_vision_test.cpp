// The two palettes as every pupil sees them: the dots and the letters stay apart under normal,
// protan, deutan and tritan vision, every colour reads on its ground, and each dot keeps a
// colour name a teacher can say. Computed from the palette values and from what the program
// draws, so that an edit that brings two colours together fails with the pair and the vision.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/paper_palette.h"
#include "console/palette.h"
#include "lesson/vertex_slot.h"
#include "tests/colour_maths.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

using testing::Contrast;
using testing::DeltaE;
using testing::kVisions;

// Where a colour keeps its everyday name, in CIELCh (normal vision): a hue range (degrees; an
// end above 360 wraps round through red), a least chroma and a lightness range. Judged by eye
// against the colour universal design set and the usual colours of those names.
struct ColourName {
  int number;
  std::string_view japanese;
  std::string_view english;
  double hue_from;
  double hue_to;
  double min_chroma;
  double lightness_from;
  double lightness_to;
};

struct PaletteCase {
  std::string_view name;
  const Palette& colours;
  Rgb ground;
  std::array<std::string_view, 16> names;
  std::array<ColourName, 6> dots;
};

const std::array<PaletteCase, 2> kPalettes = {{
    {"screen",
     kPalette,
     {0x00, 0x00, 0x00},
     {"black", "blue", "red", "pink", "yellow-green", "sky blue", "yellow", "white", "grey",
      "light blue", "light red", "light orange", "light yellow-green", "light green",
      "light yellow", "bright white"},
     {{{1, "青", "blue", 280, 305, 50, 40, 66},
       {2, "赤", "red", 25, 50, 70, 45, 66},
       {3, "ピンク", "pink", 335, 370, 40, 58, 85},
       {4, "黄緑", "yellow-green", 112, 132, 45, 70, 97},
       {5, "水色", "sky blue", 195, 255, 30, 65, 92},
       {6, "黄", "yellow", 88, 108, 60, 84, 100}}}},
    {"paper",
     kPaperPalette,
     {0xff, 0xff, 0xff},
     {"white", "blue", "red", "magenta", "green", "navy", "brown", "dark grey", "grey",
      "mid blue", "dark rose", "light brown", "olive", "dark green", "ochre", "black"},
     {{{1, "青", "blue", 270, 305, 50, 25, 53},
       {2, "赤", "red", 25, 50, 55, 35, 53},
       {3, "赤むらさき", "magenta", 330, 380, 45, 35, 53},
       {4, "緑", "green", 125, 165, 30, 25, 53},
       {5, "紺", "navy", 265, 305, 30, 5, 25},
       {6, "茶", "brown", 35, 75, 20, 15, 40}}}},
}};

// The slots' dot colours and letter colours, slot A first.
std::array<int, 6> DotColours() {
  std::array<int, 6> out{};
  for (std::size_t i = 0; i < kVertexSlots.size(); ++i) out[i] = kVertexSlots[i].dotColor;
  return out;
}
std::array<int, 6> LetterColours() {
  std::array<int, 6> out{};
  for (std::size_t i = 0; i < kVertexSlots.size(); ++i) out[i] = kVertexSlots[i].labelColor;
  return out;
}

// Every pair of `numbers` closer than `bound` under some vision, one message each, e.g.
// "protan: dot 1 (blue) vs dot 3 (magenta): ΔE 0.1 < 30".
std::vector<std::string> TooClose(const Palette& colours, const std::array<std::string_view, 16>& names,
                                  std::string_view kind, std::array<int, 6> numbers, double bound) {
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> out;
  for (const testing::Vision& vision : kVisions) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      for (std::size_t j = i + 1; j < numbers.size(); ++j) {
        const auto a = static_cast<std::size_t>(numbers[i]);
        const auto b = static_cast<std::size_t>(numbers[j]);
        const double d = DeltaE(colours[a], colours[b], vision);
        if (d >= bound) continue;
        char text[160];
        std::snprintf(text, sizeof text, "%.*s: %.*s %zu (%.*s) vs %.*s %zu (%.*s): ΔE %.1f < %g",
                      static_cast<int>(vision.name.size()), vision.name.data(),
                      static_cast<int>(kind.size()), kind.data(), a,
                      static_cast<int>(names[a].size()), names[a].data(),
                      static_cast<int>(kind.size()), kind.data(), b,
                      static_cast<int>(names[b].size()), names[b].data(), d, bound);
        out.emplace_back(text);
      }
    }
  }
  return out;
}

// The colours the program draws with and prints in, from a run through every lesson: menu,
// reshaping, gathering to the end, end prompt. Dots are the circles of radius 4; the smaller
// circle of the centre marker belongs with the lines.
struct UsedColours {
  std::set<int> dots;
  std::set<int> letters;
  std::set<int> texts;
  std::set<int> lines;
};

const UsedColours& Used() {
  static const UsedColours used = [] {
    UsedColours out;
    for (const PolygonLesson& row : kPolygonLessons) {
      testing::RecordingConsole console;
      LessonState state{};
      const std::string script = std::string(1, row.menuKey.code()) + "{right}1" +
                                 std::string(static_cast<std::size_t>(4 * row.sides + 1), 'x') + "1";
      console.Type(script);
      testing::RunProgram(console, state);
      for (const testing::Call& call : console.calls()) {
        switch (call.op) {
          case testing::Op::DrawCircle: (call.radius == 4 ? out.dots : out.lines).insert(call.color); break;
          case testing::Op::DrawSymbol: out.letters.insert(call.color); break;
          case testing::Op::PrintText: out.texts.insert(call.color); break;
          case testing::Op::DrawLine:
          case testing::Op::DrawPolyline: out.lines.insert(call.color); break;
          default: break;
        }
      }
    }
    return out;
  }();
  return used;
}

class ColourVision : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(ColourVision, TheSixDotsStayAtLeast30ApartUnderEveryVision) {
  const PaletteCase& p = GetParam();
  for (const std::string& clash : TooClose(p.colours, p.names, "dot", DotColours(), 30)) ADD_FAILURE() << clash;
}

TEST_P(ColourVision, TheSixLettersStayAtLeast20ApartUnderEveryVision) {
  const PaletteCase& p = GetParam();
  for (const std::string& clash : TooClose(p.colours, p.names, "letter", LetterColours(), 20)) {
    ADD_FAILURE() << clash;
  }
}

TEST_P(ColourVision, EveryColourReadsOnTheGroundAndTheTextsBetter) {
  const PaletteCase& p = GetParam();
  ASSERT_EQ(p.colours[0].r, p.ground.r);
  ASSERT_EQ(p.colours[0].g, p.ground.g);
  ASSERT_EQ(p.colours[0].b, p.ground.b);
  for (std::size_t i = 1; i < p.colours.size(); ++i) {
    EXPECT_GE(Contrast(p.colours[i], p.ground), 4.5) << "colour " << i << " (" << p.names[i] << ")";
  }
  ASSERT_FALSE(Used().texts.empty());
  for (int text : Used().texts) {
    ASSERT_GE(text, 0) << "a text printed before any colour was set";
    const auto i = static_cast<std::size_t>(text);
    EXPECT_GE(Contrast(p.colours[i], p.ground), 7) << "text colour " << i << " (" << p.names[i] << ")";
  }
}

TEST_P(ColourVision, EachDotKeepsAColourNameATeacherCanSay) {
  const PaletteCase& p = GetParam();
  std::set<int> named;
  for (const ColourName& n : p.dots) {
    named.insert(n.number);
    const testing::Lch c = testing::LchOf(p.colours[static_cast<std::size_t>(n.number)]);
    const double hue = c.hue < n.hue_from ? c.hue + 360 : c.hue;
    const std::string what = "dot " + std::to_string(n.number) + " " + std::string(n.japanese) + " (" +
                             std::string(n.english) + ")";
    EXPECT_TRUE(hue >= n.hue_from && hue <= n.hue_to) << what << ": hue " << c.hue;
    EXPECT_GE(c.chroma, n.min_chroma) << what;
    EXPECT_TRUE(c.lightness >= n.lightness_from && c.lightness <= n.lightness_to) << what << ": L* " << c.lightness;
    EXPECT_EQ(p.names[static_cast<std::size_t>(n.number)], n.english) << what;
  }
  const std::array<int, 6> dots = DotColours();
  EXPECT_EQ(named, std::set<int>(dots.begin(), dots.end()));
}

INSTANTIATE_TEST_SUITE_P(Palettes, ColourVision, ::testing::ValuesIn(kPalettes),
                         [](const ::testing::TestParamInfo<PaletteCase>& tested) { return std::string(tested.param.name); });

// The pair tables above are the slots' colours; the program draws with exactly those.
TEST(ColourVisionTables, AreTheColoursTheProgramDrawsWith) {
  const std::array<int, 6> dots = DotColours();
  const std::array<int, 6> letters = LetterColours();
  EXPECT_EQ(Used().dots, std::set<int>(dots.begin(), dots.end()));
  EXPECT_EQ(Used().letters, std::set<int>(letters.begin(), letters.end()));
  EXPECT_EQ(Used().dots.size(), 6U) << "every slot a dot colour of its own";
  EXPECT_EQ(Used().letters.size(), 6U) << "every slot a letter colour of its own";
  EXPECT_EQ(Used().lines, std::set<int>{15});
}

// The formulas against published values, and the check against the palette it replaced.
TEST(ColourVisionMaths, MatchesKnownValuesAndCatchesTheOldPalette) {
  // sRGB red and white in CIELAB (D65).
  const testing::Vector3 red = testing::Lab({0xff, 0x00, 0x00});
  EXPECT_NEAR(red[0], 53.24, 0.05);
  EXPECT_NEAR(red[1], 80.09, 0.05);
  EXPECT_NEAR(red[2], 67.20, 0.05);
  const testing::Vector3 white = testing::Lab({0xff, 0xff, 0xff});
  EXPECT_NEAR(white[0], 100, 1e-3);
  EXPECT_NEAR(white[1], 0, 0.02);  // the four-digit sRGB matrix puts white a hair off grey
  EXPECT_NEAR(white[2], 0, 0.02);

  // The palette before this one (its six dot colours and their names), as measured then:
  // protan blue/magenta ΔE 0, protan green/yellow 8, deutan green/yellow 20, deutan red/green
  // 28, tritan green/cyan 17.
  constexpr Palette kOld = {{{0x00, 0x00, 0x00}, {0x64, 0x64, 0xff}, {0xff, 0x00, 0x00}, {0xff, 0x00, 0xff},
                             {0x00, 0xff, 0x00}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0x00}}};
  const std::array<std::string_view, 16> names = {"black", "blue", "red", "magenta", "green", "cyan", "yellow"};
  EXPECT_NEAR(DeltaE(kOld[1], kOld[3], kVisions[1]), 0.06, 0.05);
  EXPECT_NEAR(DeltaE(kOld[4], kOld[6], kVisions[1]), 8.26, 0.05);
  EXPECT_NEAR(DeltaE(kOld[4], kOld[6], kVisions[2]), 19.61, 0.05);
  EXPECT_NEAR(DeltaE(kOld[2], kOld[4], kVisions[2]), 27.75, 0.05);
  EXPECT_NEAR(DeltaE(kOld[4], kOld[5], kVisions[3]), 16.70, 0.05);
  const std::vector<std::string> clashes = TooClose(kOld, names, "dot", DotColours(), 30);
  EXPECT_NE(std::find(clashes.begin(), clashes.end(), "protan: dot 1 (blue) vs dot 3 (magenta): ΔE 0.1 < 30"),
            clashes.end());
  EXPECT_NE(std::find(clashes.begin(), clashes.end(), "tritan: dot 4 (green) vs dot 5 (cyan): ΔE 16.7 < 30"),
            clashes.end());
}

}  // namespace
}  // namespace gaikaku
