// The Windows front end: a Win32 window that shows the screen and turns key presses into keys.
#include "win32/win32_frontend.h"

#include <windows.h>
#include <windowsx.h>
#include <imm.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frontend.h"
#include "window/key_press.h"
#include "console/palette.h"
#include "window/picture_fit.h"
#include "console/png_image.h"
#include "console/surface.h"
#include "window/vertex_drag.h"
#include "shell/program.h"

namespace gaikaku {

namespace {

constexpr wchar_t kWindowTitle[] = L"多角形の外角の和";
constexpr wchar_t kWindowClass[] = L"gaikaku";
constexpr int kIconResource = 1;          // win32/gaikaku.rc
constexpr UINT_PTR kTitleTimer = 1;       // puts the plain title back after a save
constexpr UINT kSavedTitleMs = 4000;      // how long the title tells where the picture went
constexpr int kSavedPictureScale = 2;     // 1280 x 800, for a worksheet
constexpr double kGrabRadiusAt96Dpi = 24; // how near a vertex a drag may start, in 96-DPI pixels
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// The frame as an 8-bit DIB: rows top down, as the frame holds them, and the palette as its
// colour table, so that GDI shows the palette numbers as they are, with no conversion.
struct PaletteBitmapInfo {
  BITMAPINFOHEADER header;
  std::array<RGBQUAD, 16> colours;
};

PaletteBitmapInfo FrameBitmapInfo() {
  PaletteBitmapInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = kSurfaceWidth;
  info.header.biHeight = -kSurfaceHeight;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = static_cast<DWORD>(info.colours.size());
  for (std::size_t i = 0; i < info.colours.size(); ++i) {
    info.colours[i] = RGBQUAD{kPalette[i].b, kPalette[i].g, kPalette[i].r, 0};
  }
  return info;
}

// Where the picture goes in the client area: the scaling rule's size, centred.
struct Placement {
  PictureFit fit;
  int x = 0;
  int y = 0;
};

Placement PlaceIn(const RECT& client) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  Placement at;
  at.fit = FitPicture(width, height);
  at.x = (width - at.fit.width) / 2;
  at.y = (height - at.fit.height) / 2;
  return at;
}

// What a WM_KEYDOWN or WM_SYSKEYDOWN says, for the decision every window front end shares.
KeyDown ReadKeyDown(WPARAM wParam, LPARAM lParam) {
  using Place = KeyDown::Place;
  const auto vk = static_cast<UINT>(wParam);
  const auto flags = static_cast<std::uint32_t>(lParam);
  const std::uint32_t scan = (flags >> 16) & 0xFFU;
  const bool extended = ((flags >> 24) & 1U) != 0;
  KeyDown down;
  down.alt = ((flags >> 29) & 1U) != 0;
  down.repeat = ((flags >> 30) & 1U) != 0;
  down.ctrl = GetKeyState(VK_CONTROL) < 0;

  // The keypad's keys by their scan codes (0x47 to 0x52, without the extended bit): NumLock
  // turns its digits into cursor keys and the like, but never moves them.
  constexpr std::string_view kKeypad = "789-456+1230";
  if (!extended && scan >= 0x47 && scan <= 0x52) {
    const char c = kKeypad[scan - 0x47];
    if (c >= '0' && c <= '9') {
      down.place = Place::KeypadDigit;
      down.character = c;
      return down;
    }
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    down.place = Place::KeypadDigit;
    down.character = static_cast<char>('0' + (vk - VK_NUMPAD0));
    return down;
  }
  switch (vk) {
    case VK_RIGHT:
      down.place = Place::Right;
      return down;
    case VK_LEFT:
      down.place = Place::Left;
      return down;
    case VK_UP:
      down.place = Place::Up;
      return down;
    case VK_DOWN:
      down.place = Place::Down;
      return down;
    case VK_RETURN:
      down.place = Place::Enter;
      return down;
    case VK_F11:
      down.place = Place::F11;
      return down;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      down.place = Place::Modifier;
      return down;
    case VK_MULTIPLY:  // the keypad's operators give no character of the main block
    case VK_ADD:
    case VK_SEPARATOR:
    case VK_SUBTRACT:
    case VK_DECIMAL:
    case VK_DIVIDE:
      down.place = Place::Other;
      return down;
    default:
      break;
  }
  // Digits and letters by their virtual keys, which follow the layout; other keys by the
  // character the layout gives them without Shift (the high bit marks a dead key).
  UINT character = 0;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    character = vk;
  } else {
    character = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR);
  }
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  if (character >= 0x20 && character <= 0x7e) {
    down.place = Place::Character;
    down.character = static_cast<char>(character);
  } else {
    down.place = Place::Other;
  }
  return down;
}

std::wstring TwoDigits(WORD n) {
  return {static_cast<wchar_t>(L'0' + n / 10 % 10), static_cast<wchar_t>(L'0' + n % 10)};
}

// The system's own words (in the user's language) for an error code.
std::wstring ErrorText(DWORD error) {
  std::array<wchar_t, 256> text{};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text.data(), static_cast<DWORD>(text.size()),
                                      nullptr);
  std::wstring words(text.data(), length);
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L'.' ||
                            words.back() == L'。')) {
    words.pop_back();
  }
  return words.empty() ? L"error " + std::to_wstring(error) : words;
}

struct SavedPicture {
  std::wstring path;   // where it went, when it was saved
  std::wstring error;  // why not, otherwise
};

// Writes the picture as a new PNG file in the user's Pictures folder, named by the local date
// and time like the desktop program's (gaikaku-YYYY-MM-DD-hhmmss.png, then -2, -3, ... for more
// in the same second); never over an existing file.
SavedPicture SavePictureFile(const Frame& frame) {
  const std::vector<std::uint8_t> png = EncodePng(frame, kSavedPictureScale);
  PWSTR folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &folder);
  const std::wstring directory = SUCCEEDED(found) && folder != nullptr ? folder : L"";
  CoTaskMemFree(folder);
  if (directory.empty()) return {L"", ErrorText(static_cast<DWORD>(found))};

  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::wstring stem = directory + L"\\gaikaku-" + std::to_wstring(now.wYear) + L"-" +
                            TwoDigits(now.wMonth) + L"-" + TwoDigits(now.wDay) + L"-" +
                            TwoDigits(now.wHour) + TwoDigits(now.wMinute) + TwoDigits(now.wSecond);
  for (int attempt = 1;; ++attempt) {
    const std::wstring path = stem + (attempt == 1 ? L"" : L"-" + std::to_wstring(attempt)) + L".png";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS && attempt < 1000) continue;
      return {L"", ErrorText(error)};
    }
    DWORD written = 0;
    const auto size = static_cast<DWORD>(png.size());
    const bool wrote = WriteFile(file, png.data(), size, &written, nullptr) != 0 && written == size;
    const DWORD error = wrote ? ERROR_SUCCESS : GetLastError();
    if (CloseHandle(file) != 0 && wrote) return {path, L""};
    DeleteFileW(path.c_str());
    return {L"", ErrorText(error != ERROR_SUCCESS ? error : GetLastError())};
  }
}

// The frame enlarged by a whole multiple, off screen: the first half of sharp scaling.
class EnlargedFrame {
 public:
  EnlargedFrame() = default;
  EnlargedFrame(const EnlargedFrame&) = delete;
  EnlargedFrame& operator=(const EnlargedFrame&) = delete;
  ~EnlargedFrame() { Release(); }

  // A memory DC holding `frame` at `scale` times, or nullptr when GDI has no room for it.
  HDC At(HDC screen, int scale, const Frame& frame, const PaletteBitmapInfo& info) {
    if (scale != scale_ || dc_ == nullptr) {
      Release();
      if (!Create(screen, scale)) return nullptr;
    }
    if (!current_) {
      SetStretchBltMode(dc_, COLORONCOLOR);
      StretchDIBits(dc_, 0, 0, kSurfaceWidth * scale, kSurfaceHeight * scale, 0, 0, kSurfaceWidth,
                    kSurfaceHeight, frame.data(), reinterpret_cast<const BITMAPINFO*>(&info),
                    DIB_RGB_COLORS, SRCCOPY);
      current_ = true;
    }
    return dc_;
  }

  void FrameChanged() { current_ = false; }

 private:
  bool Create(HDC screen, int scale) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSurfaceWidth * scale;
    info.bmiHeader.biHeight = -kSurfaceHeight * scale;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(screen);
    if (bitmap_ == nullptr || dc_ == nullptr) {
      Release();
      return false;
    }
    previous_ = SelectObject(dc_, bitmap_);
    scale_ = scale;
    current_ = false;
    return true;
  }

  void Release() {
    if (dc_ != nullptr) {
      if (previous_ != nullptr) SelectObject(dc_, previous_);
      DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    scale_ = 0;
    current_ = false;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int scale_ = 0;
  bool current_ = false;
};

// The window and the program's side of it. The window procedure only records what happens
// (keys, a close, a drag, a save asked for) and paints; WaitForKey and CollectKeys hand the
// keys on and tell the program when to stop, so nothing of the program runs inside a message.
class Win32Frontend final : public Frontend {
 public:
  explicit Win32Frontend(const WindowsOptions& options)
      : options_(options), frame_(std::make_unique<Frame>()), info_(FrameBitmapInfo()) {}
  Win32Frontend(const Win32Frontend&) = delete;
  Win32Frontend& operator=(const Win32Frontend&) = delete;
  ~Win32Frontend() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }

  // Makes the window at the size the scaling rule gives 90 % of the desktop, and shows it.
  bool Open(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Frontend::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = IconOfSize(instance, GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = IconOfSize(instance, GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0) return false;
    // WM_NCCREATE ties the window to this object (window_ is set there).
    if (CreateWindowExW(0, kWindowClass, kWindowTitle, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this) == nullptr) {
      return false;
    }
    // Without an input context an input method (a Japanese one in particular) cannot take
    // digits, letters and cursor keys for a composition: every key arrives as WM_KEYDOWN.
    ImmAssociateContext(window_, nullptr);
    PlaceOnDesktop();
    ShowWindow(window_, SW_SHOWDEFAULT);
    if (options_.fullscreen) ToggleFullscreen();
    return true;
  }

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    movable_ = view.Movable();
    if (movable_.empty()) drag_.reset();
    Show(view.screen());
    if (options_.exitAfterFirstFrame) {
      GdiFlush();
      return RunEnd::InputUsedUp;
    }
    for (;;) {
      if (const auto end = TakeMessages(keys)) return end;
      if (!keys.empty()) return std::nullopt;
      // A drag gives its next step only at a wait with no key pending, one per wait, so that
      // none is lost to the flush after a redraw.
      if (drag_) {
        const Key step = drag_->NextKey(movable_);
        if (!step.empty()) {
          keys.Push(step);
          return std::nullopt;
        }
        if (!dragHeld_) drag_.reset();
      }
      // Sleeps until a message comes; TakeMessages then dispatches it with any others.
      MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override { return TakeMessages(keys); }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<Win32Frontend*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Frontend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CLOSE:  // the close button, Alt+F4, the taskbar, the end of the session
        closed_ = true;
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (message == WM_SYSKEYDOWN && wParam == VK_F4) {
          closed_ = true;
          return 0;
        }
        OnKeyDown(wParam, lParam);
        return 0;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        return 0;  // not to the default: a released Alt or F10 would open the window menu
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0U) == SC_KEYMENU) return 0;
        break;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        if (const HDC dc = BeginPaint(window_, &paint)) {
          Paint(dc);
          EndPaint(window_, &paint);
        }
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // painting covers the whole client area
      case WM_GETMINMAXINFO: {
        // The client area never smaller than the picture at 1x.
        RECT frame{0, 0, kSurfaceWidth, kSurfaceHeight};
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
        if (AdjustWindowRectExForDpi(&frame, style, FALSE, 0, GetDpiForWindow(window_)) != 0) {
          auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
          limits->ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
        }
        return 0;
      }
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_LBUTTONDOWN:
        if (!movable_.empty()) {
          drag_ = VertexDrag::Start(movable_, ToPicture(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                                    GrabRadius());
          dragHeld_ = drag_.has_value();
          if (dragHeld_) SetCapture(window_);
        }
        return 0;
      case WM_MOUSEMOVE:
        if (drag_ && dragHeld_) drag_->MoveTo(ToPicture(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
      case WM_LBUTTONUP:
        if (dragHeld_) ReleaseCapture();  // WM_CAPTURECHANGED ends the hold
        return 0;
      case WM_CAPTURECHANGED:
        dragHeld_ = false;
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
          SetCursor(LoadCursorW(nullptr, OverDraggableVertex() ? IDC_HAND : IDC_ARROW));
          return TRUE;
        }
        break;
      case WM_TIMER:
        if (wParam == kTitleTimer) {
          KillTimer(window_, kTitleTimer);
          SetWindowTextW(window_, kWindowTitle);
        }
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  void OnKeyDown(WPARAM wParam, LPARAM lParam) {
    const KeyAction action = ActOnKeyDown(ReadKeyDown(wParam, lParam));
    switch (action.kind) {
      case KeyAction::Kind::Deliver:
        typed_.Push(action.key);
        break;
      case KeyAction::Kind::ToggleFullscreen:
        ToggleFullscreen();
        break;
      case KeyAction::Kind::SavePicture:
        saveAsked_ = true;
        break;
      case KeyAction::Kind::None:
        break;
    }
  }

  // Dispatches every message waiting now, then hands over the keys they brought, carries out
  // a save, and tells whether the window was closed.
  std::optional<RunEnd> TakeMessages(KeyQueue& keys) {
    MSG message;
    while (!closed_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (message.message == WM_QUIT) {
        closed_ = true;
        break;
      }
      DispatchMessageW(&message);
    }
    if (closed_) return RunEnd::WindowClosed;
    while (!typed_.empty()) keys.Push(typed_.Pop());
    if (saveAsked_) {
      saveAsked_ = false;
      SavePicture();
    }
    return std::nullopt;
  }

  void Show(const Screen& screen) {
    screen.Compose(*frame_);
    enlarged_.FrameChanged();
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
  }

  void Paint(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    const Placement at = PlaceIn(client);
    const int width = at.fit.width;
    const int height = at.fit.height;
    // Black bars around the picture.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, at.x, at.y, at.x + width, at.y + height);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(dc, saved);
    if (width <= 0 || height <= 0) return;

    const auto* info = reinterpret_cast<const BITMAPINFO*>(&info_);
    if (at.fit.kind == ScaleKind::Whole) {
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, at.x, at.y, width, height, 0, 0, kSurfaceWidth, kSurfaceHeight,
                    frame_->data(), info, DIB_RGB_COLORS, SRCCOPY);
      return;
    }
    // Reduced smoothly: from the enlarged frame (sharp), or from the frame itself when the
    // area is smaller than the picture or there is no room for the enlarged one.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    const int scale = at.fit.wholeScale;
    if (at.fit.kind == ScaleKind::Sharp) {
      if (const HDC enlarged = enlarged_.At(dc, scale, *frame_, info_)) {
        StretchBlt(dc, at.x, at.y, width, height, enlarged, 0, 0, kSurfaceWidth * scale,
                   kSurfaceHeight * scale, SRCCOPY);
        return;
      }
    }
    StretchDIBits(dc, at.x, at.y, width, height, 0, 0, kSurfaceWidth, kSurfaceHeight, frame_->data(),
                  info, DIB_RGB_COLORS, SRCCOPY);
  }

  // Fullscreen without a border over the window's monitor, and back to where it was.
  void ToggleFullscreen() {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    if (!fullscreen_) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      placement_.length = sizeof placement_;
      if (GetWindowPlacement(window_, &placement_) == 0 ||
          GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor) == 0) {
        return;
      }
      SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style & ~kWindowStyle));
      const RECT& area = monitor.rcMonitor;
      SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      fullscreen_ = true;
    } else {
      SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style | kWindowStyle));
      SetWindowPlacement(window_, &placement_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      fullscreen_ = false;
    }
  }

  void PlaceOnDesktop() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor) == 0) return;
    const RECT& work = monitor.rcWork;
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    const PictureFit fit = FitPicture(workWidth * 9 / 10, workHeight * 9 / 10);
    RECT frame{0, 0, std::max(fit.width, kSurfaceWidth), std::max(fit.height, kSurfaceHeight)};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, GetDpiForWindow(window_));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, work.left + std::max(0, (workWidth - width) / 2),
                 work.top + std::max(0, (workHeight - height) / 2), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static HICON IconOfSize(HINSTANCE instance, int size) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size,
                                         size, LR_DEFAULTCOLOR));
  }

  // A device pixel of the client area (as mouse messages give it) in picture pixels.
  Point ToPicture(int deviceX, int deviceY) const {
    RECT client;
    GetClientRect(window_, &client);
    const Placement at = PlaceIn(client);
    if (at.fit.width <= 0 || at.fit.height <= 0) return {};
    // The centre of the device pixel under the pointer.
    const double x = deviceX + 0.5 - at.x;
    const double y = deviceY + 0.5 - at.y;
    return {static_cast<float>(x * kSurfaceWidth / at.fit.width),
            static_cast<float>(y * kSurfaceHeight / at.fit.height)};
  }

  // The drag radius in picture pixels: a fingertip at the window's DPI, whatever the scale.
  float GrabRadius() const {
    RECT client;
    GetClientRect(window_, &client);
    const Placement at = PlaceIn(client);
    if (at.fit.width <= 0) return 0;
    const double devicePixels = kGrabRadiusAt96Dpi * GetDpiForWindow(window_) / 96.0;
    return static_cast<float>(devicePixels * kSurfaceWidth / at.fit.width);
  }

  bool OverDraggableVertex() const {
    if (drag_ && dragHeld_) return true;
    if (movable_.empty()) return false;
    POINT cursor;
    if (GetCursorPos(&cursor) == 0 || ScreenToClient(window_, &cursor) == 0) return false;
    return VertexDrag::Start(movable_, ToPicture(cursor.x, cursor.y), GrabRadius()).has_value();
  }

  // Saves the picture shown and says, in the title for a few seconds, where it went.
  void SavePicture() {
    try {
      const SavedPicture saved = SavePictureFile(*frame_);
      const std::wstring title = saved.error.empty() ? L"画像を保存しました: " + saved.path
                                                     : L"画像を保存できませんでした: " + saved.error;
      SetWindowTextW(window_, title.c_str());
    } catch (const std::bad_alloc&) {
      SetWindowTextW(window_, L"画像を保存できませんでした");
    }
    SetTimer(window_, kTitleTimer, kSavedTitleMs, nullptr);
  }

  WindowsOptions options_;
  HWND window_ = nullptr;
  std::unique_ptr<Frame> frame_;  // the frame last shown, the 8-bit DIB's pixels
  PaletteBitmapInfo info_;
  EnlargedFrame enlarged_;
  KeyQueue typed_;  // keys the window procedure took, not yet handed to the program
  bool closed_ = false;
  bool saveAsked_ = false;
  bool fullscreen_ = false;
  WINDOWPLACEMENT placement_{};  // where the window was before fullscreen
  MovableVertices movable_;      // as the program showed them at the last wait
  std::optional<VertexDrag> drag_;
  bool dragHeld_ = false;  // the button is still down; a released drag finishes its steps
};

int RunInWindow(const WindowsOptions& options) {
  auto frontend = std::make_unique<Win32Frontend>(options);
  if (!frontend->Open(GetModuleHandleW(nullptr))) {
    MessageBoxW(nullptr, L"ウィンドウを開けませんでした。", kWindowTitle, MB_ICONERROR | MB_OK);
    return 1;
  }
  auto program = std::make_unique<Program>(*frontend);
  program->Run();  // however it stops (learner, window closed), it is a normal end
  return 0;
}

}  // namespace

int RunWindows(const WindowsOptions& options) {
  try {
    return RunInWindow(options);
  } catch (const std::exception&) {
    MessageBoxW(nullptr, L"メモリが足りません。", kWindowTitle, MB_ICONERROR | MB_OK);
    return 1;
  }
}

}  // namespace gaikaku
