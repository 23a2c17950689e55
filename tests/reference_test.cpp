// The reference pictures and states: what the replay tool draws and reports now, compared
// exactly with what the repository keeps (tests/references/cases.txt lists them). A mismatch
// leaves the actual picture, a picture of the differing pixels and the actual report in the
// build folder, and names the command that takes a meant change into the references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/png_image.h"
#include "console/surface.h"
#include "tests/replay_run.h"

namespace gaikaku {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = GAIKAKU_SOURCE_DIR;
const fs::path kMismatches = GAIKAKU_MISMATCH_DIR;
constexpr const char* kUpdate = GAIKAKU_SOURCE_DIR "/tools/make-references.sh " GAIKAKU_BUILD_DIR;

struct Case {
  std::string picture;  // relative to the source folder
  std::string keys;
  std::string name() const { return fs::path(picture).stem().string(); }
  fs::path report() const { return kSource / "tests/references" / (name() + ".txt"); }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.picture; }

std::vector<Case> ReadCases() {
  std::vector<Case> cases;
  std::ifstream file(kSource / "tests/references/cases.txt");
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    Case c;
    if (!(words >> c.picture) || c.picture.front() == '#') continue;
    words >> c.keys;
    cases.push_back(c);
  }
  return cases;
}

// The picture of the differences: a differing pixel in red, the rest of the actual
// picture in grey, black where it is black.
void WriteDifference(const fs::path& path, const testing::Picture& actual, const std::vector<unsigned char>& want,
                     const std::vector<unsigned char>& got) {
  auto frame = std::make_unique<Frame>();
  for (std::size_t i = 0; i < frame->size(); ++i) {
    const bool same = std::equal(&want[3 * i], &want[3 * i + 3], &got[3 * i]);
    frame->at(i) = same ? (actual.pixels[i] == 0 ? 0 : 8) : 2;
  }
  const std::vector<std::uint8_t> png = EncodePng(*frame);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The first line where two texts part, for the failure message.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, x));
    const bool more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) return "the same lines";
    if (!more_a || !more_b || x != y) {
      return "line " + std::to_string(line) + ": kept '" + (more_a ? x : "(none)") + "', now '" +
             (more_b ? y : "(none)") + "'";
    }
  }
}

class ReferenceTest : public ::testing::TestWithParam<Case> {
 protected:
  testing::ScratchFolder scratch;
};

TEST_P(ReferenceTest, ReplayDrawsAndReportsWhatIsKept) {
  const Case& c = GetParam();
  const fs::path png = scratch.path() / "actual.png";
  const fs::path pgm = scratch.path() / "actual.pgm";
  const testing::CommandResult run = testing::RunCommand(
      {GAIKAKU_REPLAY_PROGRAM, "--keys", c.keys, "--png", png.string(), "--screen", pgm.string(), "--state", "--text"},
      scratch.path());
  ASSERT_EQ(run.exit, 0) << run.err;

  const auto want = testing::ReadPngRgb(kSource / c.picture);
  const auto got = testing::ReadPngRgb(png);
  const auto actual = testing::ReadPgm(pgm);
  ASSERT_TRUE(got && actual) << "the replay tool wrote no readable picture";
  ASSERT_TRUE(want) << "no readable picture kept at " << c.picture << "; make it with: " << kUpdate;
  long differing = 0;
  for (std::size_t i = 0; i < want->size(); i += 3) {
    const auto pixel = want->begin() + static_cast<std::ptrdiff_t>(i);
    differing += std::equal(pixel, pixel + 3, got->begin() + static_cast<std::ptrdiff_t>(i)) ? 0 : 1;
  }
  const std::string kept = testing::ReadFile(c.report());
  const bool reportSame = kept == run.out;

  // What an earlier mismatch left goes first, so that only this run's mismatches are there.
  const fs::path actualPng = kMismatches / (c.name() + ".actual.png");
  const fs::path diffPng = kMismatches / (c.name() + ".diff.png");
  const fs::path actualTxt = kMismatches / (c.name() + ".actual.txt");
  for (const fs::path& old : {actualPng, diffPng, actualTxt}) fs::remove(old);
  if (differing == 0 && reportSame) return;

  fs::create_directories(kMismatches);
  if (differing > 0) {
    fs::copy_file(png, actualPng, fs::copy_options::overwrite_existing);
    WriteDifference(diffPng, *actual, *want, *got);
    ADD_FAILURE() << c.picture << " (keys '" << c.keys << "'): " << differing
                  << " pixels differ.\n  now:         " << actualPng.string()
                  << "\n  differences: " << diffPng.string() << " (red)";
  }
  if (!reportSame) {
    std::ofstream(actualTxt, std::ios::binary) << run.out;
    ADD_FAILURE() << c.report().lexically_relative(kSource).string() << " (keys '" << c.keys
                  << "'): the report differs at " << FirstDifference(kept, run.out)
                  << "\n  now: " << actualTxt.string();
  }
  std::cout << "If the change is meant, update every reference with:\n  " << kUpdate << "\n";
}

// Test names from the pictures' names ("hexagon-gathered" as hexagon_gathered).
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  std::string name = param.param.name();
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceTest, ::testing::ValuesIn(ReadCases()), CaseName);

TEST(References, EveryKeptFileIsACaseAndEveryReadmePictureIsKept) {
  const std::vector<Case> cases = ReadCases();
  ASSERT_GT(cases.size(), 20U);
  std::set<std::string> listed;
  for (const Case& c : cases) {
    EXPECT_TRUE(listed.insert(c.name()).second) << "two cases named " << c.name();
    EXPECT_TRUE(fs::exists(kSource / c.picture)) << c.picture;
    EXPECT_TRUE(fs::exists(c.report())) << c.report();
  }
  // Nothing kept that no case makes.
  for (const fs::path& folder : {kSource / "tests/references", kSource / "docs/images"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const fs::path& p = entry.path();
      if (p.filename() == "cases.txt") continue;
      EXPECT_EQ(listed.count(p.stem().string()), 1U) << "no case makes " << p.lexically_relative(kSource);
    }
  }
  // The README shows only pictures that are kept and compared here.
  std::ifstream file(kSource / "README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  const std::string text = readme.str();
  const std::regex image(R"(\]\((docs/images/[^)]+\.png)\))");
  int shown = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), image); it != std::sregex_iterator(); ++it) {
    ++shown;
    const std::string picture = (*it)[1];
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.picture == picture; }))
        << "README.md shows " << picture << ", which no case makes";
  }
  EXPECT_GT(shown, 0);
}

}  // namespace
}  // namespace gaikaku
