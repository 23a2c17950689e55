// The picture saved for a worksheet: which folder (the user's pictures folder), which file name.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/surface.h"

namespace gaikaku {

// XDG_PICTURES_DIR as the text of a user-dirs.dirs file sets it: "$HOME/..." or an absolute path
// in double quotes, backslash escaping the next character; the last such line counts. Nothing
// when the file does not set it in that form.
std::optional<std::filesystem::path> PicturesDirInUserDirs(std::string_view userDirs,
                                                           const std::filesystem::path& home);

// The user's pictures folder, from the values of HOME and XDG_CONFIG_HOME (null when unset):
// XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when that is unset or not an
// absolute path), else ~/Pictures. Nothing without an absolute HOME.
std::optional<std::filesystem::path> PicturesFolder(const char* home, const char* xdgConfigHome);

// gaikaku-YYYY-MM-DD-hhmmss.png for the first try, then -2, -3, ... before the extension.
std::string PictureFileName(const std::tm& localTime, int attempt);

struct SavedPicture {
  std::filesystem::path path;  // where it went, when it was saved
  std::string error;           // why not, otherwise
};

// Writes the frame as a PNG, whole-number enlarged by `scale`, into `folder` (made when
// missing) under the first free name for `localTime`; never replaces an existing file.
SavedPicture SavePicture(const Frame& frame, int scale, const std::filesystem::path& folder,
                         const std::tm& localTime);

}  // namespace gaikaku
