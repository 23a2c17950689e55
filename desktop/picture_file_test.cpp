// The pictures folder from the XDG settings, the file names by date and time, and saving
// without ever replacing a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/png_image.h"
#include "desktop/picture_file.h"

namespace gaikaku {
namespace {

namespace fs = std::filesystem;

using std::string_literals::operator""s;

TEST(PicturesDirInUserDirs, TableOfFiles) {
  const fs::path home = "/home/taro";
  struct Case {
    std::string text;
    std::optional<fs::path> dir;
  };
  const Case cases[] = {
      // As xdg-user-dirs-update writes it.
      {"# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/taro/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/画像\"\n", "/home/taro/画像"},
      {"XDG_PICTURES_DIR=\"/srv/共有/絵\"", "/srv/共有/絵"},  // no newline at the end
      {"  XDG_PICTURES_DIR = \"$HOME/a b\"  # spaces\n", "/home/taro/a b"},
      {"XDG_PICTURES_DIR=\"$HOME/say \\\"hi\\\" \\\\ \\$x\"\n", "/home/taro/say \"hi\" \\ $x"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/taro"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/taro/"},
      {"XDG_PICTURES_DIR=\"$HOME/one\"\nXDG_PICTURES_DIR=\"$HOME/two\"\n", "/home/taro/two"},
      {"XDG_PICTURES_DIR=\"$HOME/one\"\nXDG_PICTURES_DIR=relative\n", "/home/taro/one"},
      {"XDG_PICTURES_DIR=\"$HOME/dos\"\r\n", "/home/taro/dos"},
      // Not set, or not in a form that may be trusted: nothing.
      {"", std::nullopt},
      {"# XDG_PICTURES_DIR=\"$HOME/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"$HOME/x\"\n", std::nullopt},
      {"XDG_PICTURE_DIR=\"$HOME/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/x\n", std::nullopt},          // unquoted
      {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},      // relative
      {"XDG_PICTURES_DIR=\"\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOMEX/y\"\n", std::nullopt},      // another variable
      {"XDG_PICTURES_DIR=\"$USER/y\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/ends\\", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/a\0b\"\n"s, std::nullopt},  // a NUL would cut the path short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PicturesDirInUserDirs(c.text, home), c.dir) << c.text;
  }
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gaikaku-pictures-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
  }

  fs::path root_;
};

using PicturesFolderTest = TempFolder;

TEST_F(PicturesFolderTest, FromTheUserDirsFileElsePicturesInHome) {
  const std::string home = (root_ / "home").string();
  const std::string config = (root_ / "config").string();
  EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), root_ / "home" / "Pictures");
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), root_ / "home" / "Pictures");

  Write(root_ / "home" / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/写真\"\n");
  EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), root_ / "home" / "写真");
  EXPECT_EQ(PicturesFolder(home.c_str(), ""), root_ / "home" / "写真");
  EXPECT_EQ(PicturesFolder(home.c_str(), "relative/config"), root_ / "home" / "写真");
  // XDG_CONFIG_HOME, when set to an absolute path, is where the file is looked for.
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), root_ / "home" / "Pictures");
  Write(root_ / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/elsewhere\"\n");
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), fs::path("/elsewhere"));
  Write(root_ / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"nonsense\"\n");
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), root_ / "home" / "Pictures");

  EXPECT_EQ(PicturesFolder(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(PicturesFolder("", nullptr), std::nullopt);
  EXPECT_EQ(PicturesFolder("relative/home", nullptr), std::nullopt);
}

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(PictureFileName, DateAndTimeThenANumberForTheSameSecond) {
  EXPECT_EQ(PictureFileName(LocalTime(2026, 12, 22, 15, 30, 12), 1), "gaikaku-2026-12-22-153012.png");
  EXPECT_EQ(PictureFileName(LocalTime(2027, 1, 2, 3, 4, 5), 1), "gaikaku-2027-01-02-030405.png");
  EXPECT_EQ(PictureFileName(LocalTime(2027, 1, 2, 3, 4, 5), 2), "gaikaku-2027-01-02-030405-2.png");
  EXPECT_EQ(PictureFileName(LocalTime(2027, 1, 2, 3, 4, 5), 10), "gaikaku-2027-01-02-030405-10.png");
}

using SavePictureTest = TempFolder;

Frame TestFrame() {
  Frame frame{};
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>((i / 7) % 16);
  return frame;
}

TEST_F(SavePictureTest, WritesThePngIntoAFolderItMakes) {
  const Frame frame = TestFrame();
  const fs::path folder = root_ / "not" / "yet";
  const std::tm at = LocalTime(2026, 12, 22, 15, 30, 12);
  const SavedPicture saved = SavePicture(frame, 2, folder, at);
  ASSERT_EQ(saved.error, "");
  EXPECT_EQ(saved.path, folder / "gaikaku-2026-12-22-153012.png");
  const std::vector<std::uint8_t> png = EncodePng(frame, 2);
  EXPECT_EQ(Read(saved.path), std::string(png.begin(), png.end()));
}

TEST_F(SavePictureTest, NeverReplacesAFile) {
  const Frame frame = TestFrame();
  const std::tm at = LocalTime(2026, 12, 22, 15, 30, 12);
  Write(root_ / "gaikaku-2026-12-22-153012.png", "a teacher's own file");
  Write(root_ / "gaikaku-2026-12-22-153012-2.png", "another");
  const SavedPicture third = SavePicture(frame, 1, root_, at);
  ASSERT_EQ(third.error, "");
  EXPECT_EQ(third.path, root_ / "gaikaku-2026-12-22-153012-3.png");
  const SavedPicture fourth = SavePicture(frame, 1, root_, at);
  EXPECT_EQ(fourth.path, root_ / "gaikaku-2026-12-22-153012-4.png");
  EXPECT_EQ(Read(root_ / "gaikaku-2026-12-22-153012.png"), "a teacher's own file");
  EXPECT_EQ(Read(root_ / "gaikaku-2026-12-22-153012-2.png"), "another");
}

TEST_F(SavePictureTest, AFolderThatCannotBeMadeIsAnErrorNotACrash) {
  Write(root_ / "a-file", "x");
  const SavedPicture saved = SavePicture(TestFrame(), 2, root_ / "a-file" / "pictures",
                                         LocalTime(2026, 1, 1, 0, 0, 0));
  EXPECT_TRUE(saved.path.empty());
  EXPECT_NE(saved.error.find("a-file"), std::string::npos) << saved.error;
}

}  // namespace
}  // namespace gaikaku
