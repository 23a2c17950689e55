// The functions of newer Windows the window uses, looked up at run time, each with the fallback
// of a system that lacks it, so that the program starts on every Windows 10 and 11.
#pragma once

#include <windows.h>

namespace gaikaku {

class LateFunctions {
 public:
  LateFunctions();  // looks them up in user32.dll

  // The window's DPI (GetDpiForWindow, Windows 10 1607); before it, the system's (the screen
  // DC's LOGPIXELSX), which is what such a system scales windows by.
  UINT DpiForWindow(HWND window) const;
  // The frame around a client area at `dpi` (AdjustWindowRectExForDpi, Windows 10 1607); before
  // it, AdjustWindowRectEx, which measures at the system's DPI.
  bool AdjustWindowRect(RECT& rect, DWORD style, UINT dpi) const;
  // WM_POINTER's pointer (Windows 8): false where there is none, or no such function.
  bool PointerType(UINT32 pointerId, POINTER_INPUT_TYPE& type) const;
  bool PointerInfo(UINT32 pointerId, POINTER_INFO& info) const;

 private:
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  using GetPointerTypeFn = BOOL(WINAPI*)(UINT32, POINTER_INPUT_TYPE*);
  using GetPointerInfoFn = BOOL(WINAPI*)(UINT32, POINTER_INFO*);

  GetDpiForWindowFn getDpiForWindow_ = nullptr;
  AdjustWindowRectExForDpiFn adjustWindowRectExForDpi_ = nullptr;
  GetPointerTypeFn getPointerType_ = nullptr;
  GetPointerInfoFn getPointerInfo_ = nullptr;
};

}  // namespace gaikaku
