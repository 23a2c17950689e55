// Newer user32 functions by GetProcAddress, and what the window does on systems without them.
#include "win32/late_functions.h"

namespace gaikaku {

namespace {

// A function of user32.dll as the type the caller knows it by, or nullptr.
template <typename Function>
Function Look(HMODULE user32, const char* name) {
  if (user32 == nullptr) return nullptr;
  // GetProcAddress gives every function as one type; the name says which type it really is.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

LateFunctions::LateFunctions() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");  // loaded with the program
  getDpiForWindow_ = Look<GetDpiForWindowFn>(user32, "GetDpiForWindow");
  adjustWindowRectExForDpi_ = Look<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
  getPointerType_ = Look<GetPointerTypeFn>(user32, "GetPointerType");
  getPointerInfo_ = Look<GetPointerInfoFn>(user32, "GetPointerInfo");
}

UINT LateFunctions::DpiForWindow(HWND window) const {
  if (getDpiForWindow_ != nullptr) {
    if (const UINT dpi = getDpiForWindow_(window); dpi > 0) return dpi;
  }
  UINT dpi = 96;
  if (const HDC screen = GetDC(nullptr)) {
    const int logical = GetDeviceCaps(screen, LOGPIXELSX);
    if (logical > 0) dpi = static_cast<UINT>(logical);
    ReleaseDC(nullptr, screen);
  }
  return dpi;
}

bool LateFunctions::AdjustWindowRect(RECT& rect, DWORD style, UINT dpi) const {
  if (adjustWindowRectExForDpi_ != nullptr) return adjustWindowRectExForDpi_(&rect, style, FALSE, 0, dpi) != 0;
  return AdjustWindowRectEx(&rect, style, FALSE, 0) != 0;
}

bool LateFunctions::PointerType(UINT32 pointerId, POINTER_INPUT_TYPE& type) const {
  return getPointerType_ != nullptr && getPointerType_(pointerId, &type) != 0;
}

bool LateFunctions::PointerInfo(UINT32 pointerId, POINTER_INFO& info) const {
  return getPointerInfo_ != nullptr && getPointerInfo_(pointerId, &info) != 0;
}

}  // namespace gaikaku
