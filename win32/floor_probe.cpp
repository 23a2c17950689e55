// Start-up floor of any Win32 program: a 640 x 400 window, one black paint, then out (timed
// against the Windows program's start-up probe).
#include <windows.h>

namespace {

// Registers a class, creates one window and shows it without a message loop: UpdateWindow sends
// WM_PAINT straight to WindowProcedure, so the black fill has run when that call returns. GdiFlush
// then pushes out any batched drawing before the window is destroyed. A failed registration or
// creation ends the program with exit code 1.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    if (const HDC dc = BeginPaint(window, &paint)) {
      FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(window, &paint);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"gaikaku-floor";
  if (RegisterClassExW(&windowClass) == 0) return 1;
  RECT frame{0, 0, 640, 400};
  // Grows the 640 x 400 client area by caption and borders; left and top go negative, hence the
  // differences below.
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const HWND window = CreateWindowExW(0, L"gaikaku-floor", L"floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                      nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
  GdiFlush();
  DestroyWindow(window);
  return 0;
}
