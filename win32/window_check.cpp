// gaikaku-window-check.exe: asks the running gaikaku window, from outside, what Windows itself
// knows of it (for the tests under wine): its DPI awareness, the smallest size it lets itself be
// made, what it told the tablet service, and what it does when the screen changes.
//   gaikaku-window-check.exe dpi      prints "per-monitor", "system" or "unaware"
//   gaikaku-window-check.exe shrink   asks for a 300 x 200 window, prints the client size then
//   gaikaku-window-check.exe tablet   prints its MicrosoftTabletPenServiceProperty, in hex
//   gaikaku-window-check.exe display  tells it the display changed (WM_DISPLAYCHANGE, the screen
//                                     as it is), prints the window's size then
//   gaikaku-window-check.exe size     prints the window's size, frame and all, as Windows has it
// Exits 1 when there is no gaikaku window, 2 on a wrong argument.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HWND FindGaikakuWindow() { return FindWindowW(L"gaikaku", nullptr); }

int PrintDpiAwareness(HWND window) {
  switch (GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window))) {
    case DPI_AWARENESS_PER_MONITOR_AWARE:
      std::puts("per-monitor");
      return 0;
    case DPI_AWARENESS_SYSTEM_AWARE:
      std::puts("system");
      return 0;
    default:
      std::puts("unaware");
      return 0;
  }
}

int Shrink(HWND window) {
  SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  if (GetClientRect(window, &client) == 0) return 1;
  std::printf("%ldx%ld\n", client.right - client.left, client.bottom - client.top);
  return 0;
}

int PrintTabletProperty(HWND window) {
  const auto settings = reinterpret_cast<ULONG_PTR>(GetPropW(window, L"MicrosoftTabletPenServiceProperty"));
  std::printf("%#llx\n", static_cast<unsigned long long>(settings));
  return 0;
}

int PrintWindowSize(HWND window) {
  RECT frame{};
  if (GetWindowRect(window, &frame) == 0) return 1;
  std::printf("%ldx%ld\n", frame.right - frame.left, frame.bottom - frame.top);
  return 0;
}

int DisplayChanged(HWND window) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
  return PrintWindowSize(window);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: gaikaku-window-check.exe dpi|shrink|tablet|display|size\n", stderr);
    return 2;
  }
  const HWND window = FindGaikakuWindow();
  if (window == nullptr) {
    std::fputs("no gaikaku window\n", stderr);
    return 1;
  }
  if (std::strcmp(argv[1], "dpi") == 0) return PrintDpiAwareness(window);
  if (std::strcmp(argv[1], "shrink") == 0) return Shrink(window);
  if (std::strcmp(argv[1], "tablet") == 0) return PrintTabletProperty(window);
  if (std::strcmp(argv[1], "display") == 0) return DisplayChanged(window);
  if (std::strcmp(argv[1], "size") == 0) return PrintWindowSize(window);
  std::fputs("usage: gaikaku-window-check.exe dpi|shrink|tablet|display|size\n", stderr);
  return 2;
}
