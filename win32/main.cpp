// gaikaku.exe: the lesson in a Windows window. "--fullscreen" starts it fullscreen (for a
// projector); any other argument (a file dropped on the program, say) is ignored.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "win32/win32_frontend.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  gaikaku::WindowsOptions options;
  int count = 0;
  if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) {
      if (std::wcscmp(arguments[i], L"--fullscreen") == 0) options.fullscreen = true;
    }
    LocalFree(arguments);
  }
  return gaikaku::RunWindows(options);
}
