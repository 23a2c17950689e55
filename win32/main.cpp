// gaikaku.exe: the lesson in a Windows window, with the desktop program's command line
// (shell/command_line.h): "--fullscreen" starts it fullscreen (for a projector), "--keys SCRIPT"
// at a prepared moment; an unknown argument (a file dropped on the program, say) is refused.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/command_line.h"
#include "win32/utf16.h"
#include "win32/win32_frontend.h"

namespace {

constexpr wchar_t kTitle[] = L"多角形の外角の和";

// Writes `text` where the program's output goes (a console, a script's file or pipe); tells
// whether there was one.
bool WriteTo(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  DWORD written = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

// Help and version on standard output, else in a message box.
int Tell(const std::string& text) {
  if (!WriteTo(STD_OUTPUT_HANDLE, text)) MessageBoxW(nullptr, gaikaku::Utf16(text).c_str(), kTitle, MB_OK);
  return 0;
}

// A refused command line: said on standard error as the desktop program says it, where there is
// one, else in a message box in Japanese, for a teacher who started it from a shortcut.
int Refuse(const gaikaku::CommandLine& line) {
  const std::string text = "gaikaku: " + line.error + "\ngaikaku: " + line.japanese + "\n" + gaikaku::UsageText();
  if (!WriteTo(STD_ERROR_HANDLE, text)) {
    MessageBoxW(nullptr, gaikaku::Utf16(line.notice).c_str(), kTitle, MB_ICONERROR | MB_OK);
  }
  return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  std::vector<std::string> texts;
  int count = 0;
  if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) texts.push_back(gaikaku::Utf8(arguments[i]));
    LocalFree(arguments);
  }
  std::vector<const char*> pointers;
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  const gaikaku::CommandLine line = gaikaku::ParseCommandLine(pointers);
  switch (line.action) {
    case gaikaku::CommandLine::Action::Help:
      return Tell(gaikaku::UsageText());
    case gaikaku::CommandLine::Action::Version:
      return Tell(gaikaku::VersionText());
    case gaikaku::CommandLine::Action::Usage:
      return Refuse(line);
    case gaikaku::CommandLine::Action::Run:
      break;
  }
  return gaikaku::RunWindows(line.options);
}
