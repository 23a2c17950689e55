// The picture saved for a worksheet: which folder (the user's pictures folder), which file name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "window/window_session.h"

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

// Creates `folder`/`name` anew (the folder too, when missing) and writes `bytes` into it; a
// file of that name, made by anyone at any moment, is never written over (NameTaken), and a
// failed write leaves no partial file.
NewFile CreatePictureFile(const std::filesystem::path& folder, std::string_view name,
                          std::span<const std::uint8_t> bytes);

}  // namespace gaikaku
