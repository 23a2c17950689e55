// gaikaku.exe: the lesson in a Windows window. "--fullscreen" starts it fullscreen (for a
// projector), "--keys SCRIPT" at a prepared moment; any other argument (a file dropped on the
// program, say) is ignored.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <optional>
#include <string>

#include "shell/moment.h"
#include "win32/utf16.h"
#include "win32/win32_frontend.h"

namespace {

// A --keys script that makes no moment: said on standard error where there is one (a console,
// a script), else in a message box, for a teacher who started it from a shortcut.
int RefuseKeys(const gaikaku::MomentRefusal& refusal) {
  const std::string text = "gaikaku: --keys: " + refusal.English() + "\ngaikaku: --keys: " + refusal.Japanese() + "\n";
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error == nullptr || error == INVALID_HANDLE_VALUE ||
      WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0) {
    const std::wstring message = gaikaku::Utf16("--keys の場面を開けませんでした: " + refusal.Japanese());
    MessageBoxW(nullptr, message.c_str(), L"多角形の外角の和", MB_ICONERROR | MB_OK);
  }
  return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  gaikaku::WindowsOptions options;
  int count = 0;
  if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::optional<gaikaku::MomentRefusal> refused;
    for (int i = 1; i < count; ++i) {
      if (std::wcscmp(arguments[i], L"--fullscreen") == 0) options.fullscreen = true;
      if (std::wcscmp(arguments[i], L"--keys") == 0) {
        gaikaku::ParsedMoment moment;
        if (i + 1 < count) {
          moment = gaikaku::ParseMoment(gaikaku::Utf8(arguments[++i]));
        } else {
          moment.refusal = gaikaku::MomentRefusal{.kind = gaikaku::MomentRefusal::Kind::NoScript};
        }
        if (moment.refusal) refused = moment.refusal;
        options.keys = std::move(moment.keys);
      }
    }
    LocalFree(arguments);
    if (refused) return RefuseKeys(*refused);
  }
  return gaikaku::RunWindows(options);
}
