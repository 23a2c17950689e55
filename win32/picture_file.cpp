// Finding the Pictures folder and creating a picture file there without replacing any file.
#include "win32/picture_file.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <array>

#include "win32/utf16.h"

namespace gaikaku {

namespace {

// The system's own words (in the user's language) for an error code, in UTF-8.
std::string ErrorText(DWORD error) {
  std::array<wchar_t, 256> text{};
  // IGNORE_INSERTS is needed because no arguments are passed for a message's placeholders. On
  // failure the length is 0, so the text falls back to the number, such as "error 5".
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text.data(), static_cast<DWORD>(text.size()),
                                      nullptr);
  std::wstring words(text.data(), length);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L'.' ||
                            words.back() == L'。' || words.back() == L' ')) {
    words.pop_back();
  }
  return words.empty() ? "error " + std::to_string(error) : Utf8(words);
}

NewFile Failure(const std::wstring& path, DWORD error) {
  return {NewFile::Result::Failed, Utf8(path) + ": " + ErrorText(error)};
}

}  // namespace

std::optional<std::wstring> PicturesFolder(std::string& error) {
  PWSTR folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &folder);
  std::wstring path = SUCCEEDED(found) && folder != nullptr ? folder : L"";
  // The shell's string is freed after a failure as well, and only once `path` holds its copy; null
  // is allowed.
  CoTaskMemFree(folder);
  if (path.empty()) {
    error = "Pictures: " + ErrorText(static_cast<DWORD>(found));
    return std::nullopt;
  }
  return path;
}

NewFile CreatePictureFile(const std::wstring& folder, std::string_view name,
                          std::span<const std::uint8_t> bytes) {
  const std::wstring path = folder + L"\\" + Utf16(name);
  // CREATE_NEW: a file of that name, made by anyone at any moment, is never written over.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Read at once, before another call can change it.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return {NewFile::Result::NameTaken, {}};
    return Failure(path, error);
  }
  DWORD error = ERROR_SUCCESS;
  std::span<const std::uint8_t> left = bytes;
  while (!left.empty()) {
    // WriteFile counts in a DWORD, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes 1,
    // 1 and 0.5 if each write is complete.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left.size(), 1U << 30));
    DWORD written = 0;
    // A write that succeeds with 0 bytes counts as a failure, since `left` would never shrink and
    // the loop would not end.
    if (WriteFile(file, left.data(), chunk, &written, nullptr) == 0 || written == 0) {
      error = GetLastError();
      // Such a write may leave no error code, and ERROR_SUCCESS would pass below for a finished
      // file.
      if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
      break;
    }
    left = left.subspan(written);
  }
  // The close comes before the delete because the file was opened without sharing, which would
  // block DeleteFileW. Its own error counts only if no write failed earlier, so the first cause is
  // reported.
  if (CloseHandle(file) == 0 && error == ERROR_SUCCESS) error = GetLastError();
  if (error != ERROR_SUCCESS) {
    DeleteFileW(path.c_str());  // no half-written picture left behind
    return Failure(path, error);
  }
  return {NewFile::Result::Written, Utf8(path)};
}

NewFile WriteNewPicture(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::string error;
  const auto folder = PicturesFolder(error);
  // Without a folder no file is tried, and `error` already holds the reason.
  if (!folder) return {NewFile::Result::Failed, error};
  return CreatePictureFile(*folder, name, bytes);
}

}  // namespace gaikaku
