// A saved picture on Windows: the user's Pictures folder, and a new file there that replaces none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "window/window_session.h"

namespace gaikaku {

// The user's Pictures folder (made when missing), or why there is none in `error` (UTF-8).
std::optional<std::wstring> PicturesFolder(std::string& error);

// Creates `folder`\`name` (`name` in UTF-8) with CREATE_NEW and writes `bytes` into it: a file
// of that name is never written over (NameTaken), and a failed write deletes what it began.
// `where` is the full path in UTF-8, or the path and the system's words for the failure.
NewFile CreatePictureFile(const std::wstring& folder, std::string_view name,
                          std::span<const std::uint8_t> bytes);

// Both: the new file `name` in the Pictures folder.
NewFile WriteNewPicture(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace gaikaku
