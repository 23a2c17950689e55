// The pictures folder from the XDG settings, the file names by date and time, and saving
// without ever replacing a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/png_image.h"
#include "desktop/picture_file.h"

namespace gaikaku {
namespace {

namespace fs = std::filesystem;

using std::string_literals::operator""s;

// Checks the parsing, the choice of folder and the creation of files in turn. The parsing works on
// text alone, so its home folder need not exist, while the other tests run in a real folder that
// TempFolder makes and removes. PicturesFolder takes HOME and XDG_CONFIG_HOME as arguments, so the
// tests pass in values and leave the environment as it is.
TEST(PicturesDirInUserDirs, TableOfFiles) {
  const fs::path home = "/home/taro";
  struct Case {
    // A string with a length, because one row holds a NUL. The s suffix there keeps what follows
    // it; a plain literal would stop at the NUL and test an unclosed quote instead.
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

// Gives each test a fresh folder with helpers to write and read whole files. The aliases below let
// two groups of tests share it under their own names.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gaikaku-pictures-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and root_
    // takes the changed text afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text can be read back right
    // after the call.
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
  // Neither home nor a settings file exists yet; the path is worked out without the folder being
  // there.
  EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), root_ / "home" / "Pictures");
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), root_ / "home" / "Pictures");

  Write(root_ / "home" / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/写真\"\n");
  EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), root_ / "home" / "写真");
  // An empty or relative XDG_CONFIG_HOME counts as unset, so the file in .config is still found.
  EXPECT_EQ(PicturesFolder(home.c_str(), ""), root_ / "home" / "写真");
  EXPECT_EQ(PicturesFolder(home.c_str(), "relative/config"), root_ / "home" / "写真");
  // XDG_CONFIG_HOME, when set to an absolute path, is where the file is looked for.
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), root_ / "home" / "Pictures");
  Write(root_ / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/elsewhere\"\n");
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), fs::path("/elsewhere"));
  // This replaces the earlier file, so `/elsewhere` is gone, and a relative path counts as no
  // setting.
  Write(root_ / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"nonsense\"\n");
  EXPECT_EQ(PicturesFolder(home.c_str(), config.c_str()), root_ / "home" / "Pictures");

  EXPECT_EQ(PicturesFolder(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(PicturesFolder("", nullptr), std::nullopt);
  EXPECT_EQ(PicturesFolder("relative/home", nullptr), std::nullopt);
}

using CreatePictureFileTest = TempFolder;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  // The span points into `text` and copies nothing, so the characters must outlive it; the
  // literals passed below do.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(CreatePictureFileTest, WritesTheBytesIntoAFolderItMakes) {
  const fs::path folder = root_ / "not" / "yet";
  const NewFile file = CreatePictureFile(folder, "gaikaku-2026-12-22-153012.png", Bytes("png bytes"));
  ASSERT_EQ(file.result, NewFile::Result::Written) << file.where;
  EXPECT_EQ(file.where, (folder / "gaikaku-2026-12-22-153012.png").string());
  EXPECT_EQ(Read(folder / "gaikaku-2026-12-22-153012.png"), "png bytes");
}

TEST_F(CreatePictureFileTest, NeverReplacesAFile) {
  Write(root_ / "gaikaku-2026-12-22-153012.png", "a teacher's own file");
  const NewFile file = CreatePictureFile(root_, "gaikaku-2026-12-22-153012.png", Bytes("new"));
  EXPECT_EQ(file.result, NewFile::Result::NameTaken);
  // The result alone would not show that the old content survived.
  EXPECT_EQ(Read(root_ / "gaikaku-2026-12-22-153012.png"), "a teacher's own file");
}

TEST_F(CreatePictureFileTest, AFolderThatCannotBeMadeIsAnErrorNotACrash) {
  Write(root_ / "a-file", "x");
  // A plain file stands where a parent folder is needed, so making the folders fails before any
  // picture file is opened.
  const NewFile file = CreatePictureFile(root_ / "a-file" / "pictures", "p.png", Bytes("x"));
  EXPECT_EQ(file.result, NewFile::Result::Failed);
  EXPECT_NE(file.where.find("a-file"), std::string::npos) << file.where;
}

}  // namespace
}  // namespace gaikaku
