// UTF-8 to UTF-16 and back with the system's own converters.
#include "win32/utf16.h"

#include <windows.h>

namespace gaikaku {

std::wstring Utf16(std::string_view utf8) {
  // Both converters treat a zero length as an error, so empty text is answered before they are
  // called.
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  // With no output buffer the call only counts: the two bytes of "é" give 1. An explicit length
  // needs no terminating null and counts none.
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), wide);
  return text;
}

std::string Utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = static_cast<int>(utf16.size());
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  // A failed conversion gives an empty string, the same as empty input.
  if (narrow <= 0) return {};
  std::string text(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), narrow, nullptr, nullptr);
  return text;
}

}  // namespace gaikaku
