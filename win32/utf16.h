// Text between the core's UTF-8 and the wide (UTF-16) strings of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace gaikaku {

// Invalid sequences become U+FFFD, as MultiByteToWideChar and WideCharToMultiByte make them.
std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

}  // namespace gaikaku
