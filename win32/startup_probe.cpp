// Start-up timing probe: the Windows program up to its first painted menu frame, then out.
#include <windows.h>

#include "win32/win32_frontend.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  gaikaku::WindowOptions options;
  options.exitAfterFirstFrame = true;
  return gaikaku::RunWindows(options);
}
