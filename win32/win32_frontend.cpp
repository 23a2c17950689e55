// The Windows front end: a Win32 window as the window session's platform.
#include "win32/win32_frontend.h"

#include <windows.h>
#include <windowsx.h>
#include <imm.h>
#include <tpcshrd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/surface.h"
#include "shell/program_start.h"
#include "win32/gdi_picture.h"
#include "win32/late_functions.h"
#include "win32/picture_file.h"
#include "win32/pointer_message.h"
#include "win32/utf16.h"
#include "win32/win32_keys.h"
#include "window/placement.h"
#include "window/window_report.h"
#include "window/window_session.h"

namespace gaikaku {

namespace {

constexpr wchar_t kWindowTitle[] = L"多角形の外角の和";
constexpr wchar_t kWindowClass[] = L"gaikaku";
constexpr int kIconResource = 1;  // win32/gaikaku.rc
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
// The window property the tablet service reads: no press-and-hold (the right-click ring that
// would hold back a finger's drag), no flicks, no pen feedback over the picture.
constexpr wchar_t kTabletProperty[] = L"MicrosoftTabletPenServiceProperty";
constexpr DWORD kTabletSettings = TABLET_DISABLE_PRESSANDHOLD | TABLET_DISABLE_PENTAPFEEDBACK |
                                  TABLET_DISABLE_PENBARRELFEEDBACK | TABLET_DISABLE_FLICKS |
                                  TABLET_DISABLE_SMOOTHSCROLLING | TABLET_DISABLE_FLICKFALLBACKKEYS;

// The window as the window session's platform: each message's event handed to the session, and
// the picture, the cursor, the title and saved files carried out. Messages are dispatched only in
// TakeEvents and TakeEventsWhileBusy, so the session hears of them only while the program waits
// or collects keys.
class Win32Platform final : public WindowPlatform {
 public:
  explicit Win32Platform(const WindowOptions& options) : options_(options) {}
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  ~Win32Platform() {
    if (window_ != nullptr) {
      RemovePropW(window_, kTabletProperty);
      DestroyWindow(window_);
    }
  }

  // Makes the window at the first size the placement rule gives the desktop's work area, centred
  // there, and shows it.
  bool Open(HINSTANCE instance) {
    // No input method for this thread's windows: a TSF input method (the Microsoft IME, Google
    // 日本語入力, ATOK) then leaves digits, letters and cursor keys alone. Before any window exists.
    ImmDisableIME(GetCurrentThreadId());
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Platform::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = IconOfSize(instance, GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = IconOfSize(instance, GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = nullptr;  // WM_SETCURSOR sets it: the session's cursor
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0) return false;
    // WM_NCCREATE ties the window to this object (window_ is set there).
    if (CreateWindowExW(0, kWindowClass, kWindowTitle, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this) == nullptr) {
      return false;
    }
    // And no input context for the window, where an input method still comes: it cannot take
    // keys for a composition; a key it takes all the same (VK_PROCESSKEY) is read by its scan code.
    ImmAssociateContext(window_, nullptr);
    const ATOM tablet = GlobalAddAtomW(kTabletProperty);
    SetPropW(window_, kTabletProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(kTabletSettings)));
    if (tablet != 0) GlobalDeleteAtom(tablet);
    PlaceOnDesktop();
    // Fullscreen from the start is fullscreen before the window is first shown, so that the
    // window manager never meets it at its windowed size: under wine, the manager's placing of
    // a window just shown could otherwise come after the change to fullscreen and undo it.
    if (options_.fullscreen) ToggleFullscreen();
    ShowWindow(window_, SW_SHOWDEFAULT);
    return true;
  }

  // From now on the window's events go to `session`.
  void Attach(WindowSession& session) {
    session_ = &session;
    session.Resize(Geometry());
  }

  // The client area in device pixels, which mouse messages report positions in.
  WindowGeometry Geometry() const {
    RECT client{};
    GetClientRect(window_, &client);
    const UINT dpi = late_.DpiForWindow(window_);
    return {.output = {client.right - client.left, client.bottom - client.top},
            .devicePerUnit = 1,
            .devicePerLogical = dpi > 0 ? static_cast<float>(dpi) / 96.0F : 1.0F};
  }

  // ---- WindowPlatform ----

  std::optional<RunEnd> TakeEvents(WindowSession& /*session*/, bool block,
                                   std::optional<std::uint64_t> deadline) override {
    if (options_.exitAfterFirstFrame) {  // the first frame is painted
      GdiFlush();
      return RunEnd::InputUsedUp;
    }
    // Sleeps until a message comes or the deadline passes; then dispatches what waits.
    if (block) {
      const auto ms = MsUntilDeadline(deadline, NowMs());
      MsgWaitForMultipleObjectsEx(0, nullptr, ms ? DWORD{*ms} : INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return TakeMessages();
  }

  std::optional<RunEnd> TakeEventsWhileBusy(WindowSession& /*session*/) override {
    return TakeMessages();
  }

  void Present(const Frame& frame, const PictureLayout& layout) override {
    LARGE_INTEGER start{};
    QueryPerformanceCounter(&start);
    PaintAgain(picture_.Show(frame, layout));
    GdiFlush();
    report_.Present(MicrosecondsSince(start));
    report_.Frame(Geometry().output);
  }

  void ShowCursor(Cursor cursor) override {
    report_.Cursor(CursorName(cursor));
    cursor_ = cursor;
    if (PointerOverClient()) SetCursor(CursorHandle());
  }

  void ShowStatus(std::string_view text) override {
    SetWindowTextW(window_, text.empty() ? kWindowTitle : Utf16(text).c_str());
    report_.Status(NowMs(), text);
    PaintAgain(picture_.ShowStatus(text));
    GdiFlush();
    report_.Strip(NowMs(), !text.empty());
  }

  // Fullscreen without a border over the window's monitor, and back to where it was.
  void ToggleFullscreen() override {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    if (!fullscreen_) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      placement_.length = sizeof placement_;
      if (GetWindowPlacement(window_, &placement_) == 0 ||
          GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor) == 0) {
        return;
      }
      // A window not shown yet comes back from fullscreen shown, where it was placed.
      if (IsWindowVisible(window_) == 0) placement_.showCmd = SW_SHOWNORMAL;
      SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style & ~kWindowStyle));
      fullscreen_ = true;  // before the move: WM_GETMINMAXINFO then lets it cover the monitor
      const RECT& area = monitor.rcMonitor;
      SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
      SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style | kWindowStyle));
      SetWindowPlacement(window_, &placement_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      fullscreen_ = false;
      FitToMonitor();  // the screen may have changed since
    }
  }

  NewFile WriteNewFile(std::string_view name, std::span<const std::uint8_t> bytes) override {
    return WriteNewPicture(name, bytes);
  }

  std::uint64_t NowMs() override { return GetTickCount64(); }

  std::tm LocalTime() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::tm local{};
    local.tm_year = now.wYear - 1900;
    local.tm_mon = now.wMonth - 1;
    local.tm_mday = now.wDay;
    local.tm_hour = now.wHour;
    local.tm_min = now.wMinute;
    local.tm_sec = now.wSecond;
    local.tm_wday = now.wDayOfWeek;
    local.tm_isdst = -1;
    return local;
  }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<Win32Platform*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
        report_.Key(NowMs(), (lParam & (LPARAM{1} << 30)) != 0);  // bit 30: the key was down already
        if (session_ != nullptr) session_->KeyDown(ReadKeyDown(wParam, lParam));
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
          RECT client{};
          GetClientRect(window_, &client);
          picture_.Paint(dc, client);
          EndPaint(window_, &paint);
        }
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // painting covers the whole client area
      case WM_SIZE:
        if (session_ != nullptr) session_->Resize(Geometry());
        return 0;
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // The client area never smaller than the picture at 1x.
        RECT frame{0, 0, kSurfaceWidth, kSurfaceHeight};
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
        if (late_.AdjustWindowRect(frame, style, late_.DpiForWindow(window_))) {
          limits->ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
        }
        // Fullscreen may be as large as its monitor, whatever the system's own limit (which
        // follows the virtual screen's size).
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (fullscreen_ && GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor) != 0) {
          const RECT& area = monitor.rcMonitor;
          limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, area.right - area.left);
          limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, area.bottom - area.top);
        }
        return 0;
      }
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // The size may stay while the density changes: a fingertip is another number of pixels.
        if (session_ != nullptr) session_->Resize(Geometry());
        FitToMonitor();
        return 0;
      }
      case WM_DISPLAYCHANGE:  // a projector plugged in, another resolution
        FitToMonitor();
        return 0;
      case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) FitToMonitor();  // the taskbar moved or grew
        break;
      case WM_POINTERDOWN:
      case WM_POINTERUPDATE:
      case WM_POINTERUP:
      case WM_POINTERCAPTURECHANGED:
        if (TakePointer(message, wParam)) return 0;
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        if (message == WM_LBUTTONDOWN) SetCapture(window_);
        if (session_ != nullptr) session_->PointerDown(Pointer(lParam, message == WM_LBUTTONDOWN));
        return 0;
      case WM_MOUSEMOVE:
        TrackLeave();
        if (session_ != nullptr) session_->PointerMove(Pointer(lParam, true));
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        if (session_ != nullptr) session_->PointerUp(Pointer(lParam, message == WM_LBUTTONUP));
        if (message == WM_LBUTTONUP && GetCapture() == window_) {
          releasing_ = true;  // the WM_CAPTURECHANGED this sends is ours
          ReleaseCapture();
          releasing_ = false;
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Taken away (a system dialog, Alt+Tab, another window's capture): the drag stops.
        if (!releasing_ && reinterpret_cast<HWND>(lParam) != window_ && session_ != nullptr) {
          session_->PointerCancel();
        }
        return 0;
      case WM_MOUSELEAVE:
        tracking_ = false;
        if (session_ != nullptr) session_->PointerLeave();
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
          SetCursor(CursorHandle());
          return TRUE;
        }
        break;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  // Paints now what changed: only the picture's rows that did, unless the whole area must.
  void PaintAgain(const Repaint& repaint) {
    if (repaint.whole) {
      InvalidateRect(window_, nullptr, FALSE);
    } else if (IsRectEmpty(&repaint.rows) == 0) {
      InvalidateRect(window_, &repaint.rows, FALSE);
    }
    UpdateWindow(window_);
  }

  // Microseconds on the performance counter since `start`.
  static std::uint64_t MicrosecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0) return 0;
    return static_cast<std::uint64_t>((now.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart);
  }

  // A mouse message's position: the client pixel as reported, in device pixels.
  static PointerEvent Pointer(LPARAM lParam, bool primary) {
    return {.x = static_cast<float>(GET_X_LPARAM(lParam)), .y = static_cast<float>(GET_Y_LPARAM(lParam)),
            .primary = primary, .mouse = true};
  }

  // A finger's or a pen's WM_POINTER message to the session, by PointerReading. Taken, it makes
  // no mouse message. A mouse's is left to the default, which makes the mouse messages read
  // above (the window does not ask for the mouse as a pointer).
  bool TakePointer(UINT message, WPARAM wParam) {
    PointerMessage m;
    m.pointerId = GET_POINTERID_WPARAM(wParam);
    switch (message) {
      case WM_POINTERDOWN: m.kind = PointerMessage::Kind::Down; break;
      case WM_POINTERUP: m.kind = PointerMessage::Kind::Up; break;
      case WM_POINTERCAPTURECHANGED: m.kind = PointerMessage::Kind::CaptureChanged; break;
      default: m.kind = PointerMessage::Kind::Update; break;
    }
    if (m.kind != PointerMessage::Kind::CaptureChanged) {
      POINTER_INPUT_TYPE type = PT_POINTER;
      POINTER_INFO info{};
      if (!late_.PointerType(m.pointerId, type) || type == PT_MOUSE ||
          !late_.PointerInfo(m.pointerId, info)) {
        return false;
      }
      POINT corner{0, 0};
      ClientToScreen(window_, &corner);
      m.type = static_cast<pointer::Type>(type);
      m.flags = info.pointerFlags;
      m.buttonChange = static_cast<std::uint32_t>(info.ButtonChangeType);
      m.screenX = info.ptPixelLocation.x;
      m.screenY = info.ptPixelLocation.y;
      m.clientLeft = corner.x;
      m.clientTop = corner.y;
    }
    const PointerAction action = pointers_.Read(m);
    if (session_ == nullptr) return true;
    switch (action.kind) {
      case PointerAction::Kind::Down: session_->PointerDown(action.event); break;
      case PointerAction::Kind::Move: session_->PointerMove(action.event); break;
      case PointerAction::Kind::Up: session_->PointerUp(action.event); break;
      case PointerAction::Kind::Cancel: session_->PointerCancel(); break;
      case PointerAction::Kind::None: break;
    }
    return true;
  }

  // After a change of screen: fullscreen takes the monitor's whole rectangle anew; a window that
  // no longer lies within its monitor's work area gets the placement rule's size there, centred.
  // A maximised or minimised window is the system's to place.
  void FitToMonitor() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor) == 0) return;
    if (fullscreen_) {
      const RECT& area = monitor.rcMonitor;
      SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
      return;
    }
    if (IsZoomed(window_) != 0 || IsIconic(window_) != 0) return;
    RECT now{};
    if (GetWindowRect(window_, &now) == 0) return;
    const RECT& work = monitor.rcWork;
    if (now.left >= work.left && now.top >= work.top && now.right <= work.right && now.bottom <= work.bottom) {
      return;
    }
    PlaceIn(work);
  }

  // Asks for a WM_MOUSELEAVE when the pointer leaves the client area.
  void TrackLeave() {
    if (tracking_) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window_;
    tracking_ = TrackMouseEvent(&track) != 0;
  }

  HCURSOR CursorHandle() const {
    return LoadCursorW(nullptr, cursor_ == Cursor::Arrow ? IDC_ARROW : IDC_HAND);
  }

  // Whether the cursor stands over the client area now (or the window holds the mouse).
  bool PointerOverClient() const {
    if (GetCapture() == window_) return true;
    POINT at;
    if (GetCursorPos(&at) == 0 || WindowFromPoint(at) != window_) return false;
    if (ScreenToClient(window_, &at) == 0) return false;
    RECT client{};
    GetClientRect(window_, &client);
    return PtInRect(&client, at) != 0;
  }

  // Dispatches every message waiting now (their events go to the session), and tells whether
  // the window was closed.
  std::optional<RunEnd> TakeMessages() {
    MSG message;
    while (!closed_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (message.message == WM_QUIT) {
        closed_ = true;
        break;
      }
      DispatchMessageW(&message);
    }
    if (closed_) return RunEnd::WindowClosed;
    return std::nullopt;
  }

  // The first size from the placement rule for the work area of the primary monitor, centred.
  void PlaceOnDesktop() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor) == 0) return;
    PlaceIn(monitor.rcWork);
  }

  // The placement rule's size for the work area `work`, centred there.
  void PlaceIn(const RECT& work) {
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    const Size client = InitialWindowSize({workWidth, workHeight});
    RECT frame{0, 0, client.width, client.height};
    late_.AdjustWindowRect(frame, kWindowStyle, late_.DpiForWindow(window_));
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

  WindowOptions options_;
  LateFunctions late_;
  HWND window_ = nullptr;
  WindowSession* session_ = nullptr;  // where events go, once attached
  GdiPicture picture_;
  Cursor cursor_ = Cursor::Arrow;
  bool closed_ = false;
  bool fullscreen_ = false;
  WINDOWPLACEMENT placement_{};  // where the window was before fullscreen
  bool releasing_ = false;       // ReleaseCapture of our own is under way
  bool tracking_ = false;        // a WM_MOUSELEAVE is asked for
  PointerReading pointers_;      // which finger or pen drags
  WindowReport report_{OpenReport()};

  // The tests' report file, when the environment names one (a Windows path).
  static std::FILE* OpenReport() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"GAIKAKU_WINDOW_REPORT", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? _wfopen(path, L"a") : nullptr;
  }
};

int RunInWindow(const WindowOptions& options) {
  auto platform = std::make_unique<Win32Platform>(options);
  if (!platform->Open(GetModuleHandleW(nullptr))) {
    MessageBoxW(nullptr, L"ウィンドウを開けませんでした。", kWindowTitle, MB_ICONERROR | MB_OK);
    return 1;
  }
  auto session = std::make_unique<WindowSession>(*platform);
  platform->Attach(*session);
  SessionFrontend frontend(*session, *platform);
  ProgramHost host;  // the keys were checked with the command line, before the window opened
  // However it stops (learner, window closed), it is a normal end.
  return RunProgram(frontend, options.keys, host) ? 0 : 2;
}

}  // namespace

int RunWindows(const WindowOptions& options) {
  try {
    return RunInWindow(options);
  } catch (const std::exception&) {
    MessageBoxW(nullptr, L"メモリが足りません。", kWindowTitle, MB_ICONERROR | MB_OK);
    return 1;
  }
}

}  // namespace gaikaku
