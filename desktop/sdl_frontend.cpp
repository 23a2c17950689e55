// The desktop front end: an SDL2 window that shows the screen and turns key presses into keys.
#include "desktop/sdl_frontend.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/surface.h"
#include "desktop/picture_file.h"
#include "desktop/sdl_keys.h"
#include "desktop/software_renderer.h"
#include "desktop/surface_picture.h"
#include "desktop/window_icon.h"
#include "desktop/window_picture.h"
#include "desktop/x11_connection.h"
#include "shell/program_start.h"
#include "window/placement.h"
#include "window/window_report.h"
#include "window/window_session.h"

namespace gaikaku {

namespace {

constexpr const char* kWindowTitle = "多角形の外角の和";

struct SdlError : std::runtime_error {
  explicit SdlError(const std::string& what) : std::runtime_error(what + ": " + SDL_GetError()) {}
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct CursorDeleter {
  void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

class SdlVideo {
 public:
  SdlVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw SdlError("SDL_Init failed");
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

// The desktop window as the window session's platform: SDL events in, pictures, the cursor,
// the title and saved files out. The picture goes through the GPU's renderer when there is one
// (`renderer` not null), else through the window's own surface, scaled by the program.
class SdlPlatform final : public WindowPlatform {
 public:
  SdlPlatform(SDL_Window* window, SDL_Renderer* renderer, const WindowOptions& options)
      : window_(window), options_(options),
        grabCursor_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)), x11_(X11ConnectionOf(window)) {
    if (renderer != nullptr) {
      gpu_.emplace(renderer);
    } else {
      surface_.emplace(window);
    }
  }

  // The window's geometry now: SDL's window coordinates are logical pixels, fewer than the
  // renderer's device pixels on a high-density screen.
  WindowGeometry Geometry() const {
    Size window;
    SDL_GetWindowSize(window_, &window.width, &window.height);
    const Size output = gpu_ ? gpu_->output() : surface_->output();
    const float perUnit = window.width > 0 && output.width > 0
                              ? static_cast<float>(output.width) / static_cast<float>(window.width)
                              : 1.0F;
    return {.output = output, .devicePerUnit = perUnit, .devicePerLogical = perUnit};
  }

  std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                   std::optional<std::uint64_t> deadline) override {
    if (options_.exitAfterFirstFrame) return RunEnd::InputUsedUp;  // the first frame is shown
    if (block && x11_ >= 0) {
      // On X11 the wait is on the X connection itself. SDL's own wait wakes itself with a
      // message to the window sent on a second connection for every event that comes while it
      // waits; the one sent for the key or click that ends the program may reach the server
      // after the window is gone, and the X library then ends the program with status 1 as SDL
      // closes that connection (the renderer's teardown used to give the server time for it).
      SDL_PumpEvents();
      if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE) {
        pollfd connection{.fd = x11_, .events = POLLIN, .revents = 0};
        const auto ms = MsUntilDeadline(deadline, NowMs());
        poll(&connection, 1, ms ? static_cast<int>(*ms) : -1);  // an event, the deadline, or a signal (SIGTERM)
      }
      return TakePending(session);
    }
    if (block) {
      SDL_Event event;
      const auto ms = MsUntilDeadline(deadline, NowMs());
      if (SDL_WaitEventTimeout(&event, ms ? static_cast<int>(*ms) : -1) == 0) {
        if (!deadline) throw SdlError("SDL_WaitEvent failed");
        return std::nullopt;  // the deadline passed
      }
      if (const auto end = Handle(event, session)) return end;
    }
    return TakePending(session);
  }

  std::optional<RunEnd> TakeEventsWhileBusy(WindowSession& session) override {
    return TakePending(session);
  }

  // Puts `frame` into the window's texture without showing it.
  void Blank(const Frame& frame) {
    if (gpu_) gpu_->Upload(frame);
  }

  void Present(const Frame& frame, const PictureLayout& layout) override {
    const Uint64 start = SDL_GetPerformanceCounter();
    layout_ = layout;
    if (gpu_) {
      gpu_->Upload(frame);
      gpu_->Present(layout);
    } else {
      surface_->Present(frame, layout);
    }
    report_.Present((SDL_GetPerformanceCounter() - start) * 1000000 / SDL_GetPerformanceFrequency());
    report_.Frame(Geometry().output);
  }

  void ShowCursor(Cursor cursor) override {
    report_.Cursor(CursorName(cursor));
    if (!grabCursor_) return;
    SDL_SetCursor(cursor == Cursor::Arrow ? SDL_GetDefaultCursor() : grabCursor_.get());
  }

  void ShowStatus(std::string_view text) override {
    SDL_SetWindowTitle(window_, text.empty() ? kWindowTitle : std::string(text).c_str());
    report_.Status(NowMs(), text);
    if (gpu_) {
      gpu_->ShowStatus(text);
      gpu_->Present(layout_);
    } else {
      surface_->ShowStatus(text);
    }
    report_.Strip(NowMs(), !text.empty());
  }

  void ToggleFullscreen() override {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0u : std::uint32_t{SDL_WINDOW_FULLSCREEN_DESKTOP});
  }

  NewFile WriteNewFile(std::string_view name, std::span<const std::uint8_t> bytes) override {
    const auto folder = PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
    if (!folder) return {NewFile::Result::Failed, "HOME is not set"};
    return CreatePictureFile(*folder, name, bytes);
  }

  std::uint64_t NowMs() override { return SDL_GetTicks64(); }

  std::tm LocalTime() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
  }

 private:
  // Only the events pending now: events that come while this runs wait for the next call.
  std::optional<RunEnd> TakePending(WindowSession& session) {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (const auto end = Handle(event, session)) return end;
    }
    return std::nullopt;
  }

  static PointerEvent Pointer(int x, int y, bool primary, Uint32 which) {
    // A touch comes as the same left button (SDL turns touches into mouse events).
    return {.x = static_cast<float>(x), .y = static_cast<float>(y), .primary = primary,
            .mouse = which != SDL_TOUCH_MOUSEID};
  }

  // Hands one event to the session; tells when it stops the run.
  std::optional<RunEnd> Handle(const SDL_Event& event, WindowSession& session) {
    switch (event.type) {
      case SDL_QUIT:  // also what SIGTERM and SIGINT become
        return RunEnd::WindowClosed;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return RunEnd::WindowClosed;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED:
            if (surface_) surface_->Resized();
            session.Resize(Geometry());
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
            ShowAgain(session);
            break;
          case SDL_WINDOWEVENT_LEAVE:
            session.PointerLeave();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            session.PointerCancel();  // the button may be let go where the window cannot see it
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        report_.Key(NowMs(), event.key.repeat != 0);
        session.KeyDown(ReadKeyDown(event.key.keysym, event.key.repeat != 0));
        break;
      case SDL_MOUSEBUTTONDOWN:
        session.PointerDown(Pointer(event.button.x, event.button.y,
                                    event.button.button == SDL_BUTTON_LEFT, event.button.which));
        break;
      case SDL_MOUSEMOTION:
        session.PointerMove(Pointer(event.motion.x, event.motion.y, true, event.motion.which));
        break;
      case SDL_MOUSEBUTTONUP:
        session.PointerUp(Pointer(event.button.x, event.button.y,
                                  event.button.button == SDL_BUTTON_LEFT, event.button.which));
        break;
      case SDL_RENDER_TARGETS_RESET:
        ShowAgain(session);
        break;
      case SDL_RENDER_DEVICE_RESET:  // every texture is lost
        if (gpu_) gpu_->Recreate(session.frame());
        ShowAgain(session);
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  // The picture as it was last shown, to the screen again.
  void ShowAgain(const WindowSession& session) {
    if (gpu_) {
      gpu_->Present(session.layout());
    } else {
      surface_->Expose();
    }
  }

  SDL_Window* window_;
  std::optional<WindowPicture> gpu_;      // with a GPU: SDL's renderer scales
  std::optional<SurfacePicture> surface_;  // else: the program's pixels in the window's surface
  PictureLayout layout_;                   // as last presented
  WindowOptions options_;
  CursorPtr grabCursor_;
  int x11_;  // the X connection's descriptor, or -1: SDL's wait instead
  WindowReport report_{OpenReport()};

  // The tests' report file, when the environment names one.
  static std::FILE* OpenReport() {
    const char* path = std::getenv("GAIKAKU_WINDOW_REPORT");
    return path != nullptr && path[0] != '\0' ? std::fopen(path, "a") : nullptr;
  }
};

void SetIcon(SDL_Window* window) {
  IconImage icon = BuiltInIcon();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// The keys were checked with the command line; should they make no moment all the same, that is
// said as the command line says it.
class RefusalOnStderr final : public ProgramHost {
 public:
  bool RunDespite(const MomentRefusal& refusal) override {
    std::fprintf(stderr, "gaikaku: --keys: %s\n", refusal.English().c_str());
    return false;
  }
};

int RunInWindow(const WindowOptions& options) {
  SdlVideo video;
  if (ShowsNothing(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
    std::fprintf(stderr, "gaikaku: no display to open the window on (is DISPLAY set?)\n");
    return 1;
  }

  SDL_Rect usable{0, 0, kSurfaceWidth, kSurfaceHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kSurfaceWidth, kSurfaceHeight};
  const Size size = InitialWindowSize({usable.w, usable.h});
  std::uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  WindowPtr window(SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    size.width, size.height, flags));
  if (!window) throw SdlError("SDL_CreateWindow failed");
  // With text input on, an input method (a Japanese one in particular) takes digits, letters
  // and cursor keys for its composition; off, every key arrives as a key-down event.
  SDL_StopTextInput();

  RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, 0));
  if (!renderer) throw SdlError("SDL_CreateRenderer failed");
  if (RendersInSoftware(renderer.get())) {
    // Drawing on the CPU all the same: the program's own scaling into the window's surface,
    // with no renderer between (none may be on the window while it has a surface).
    renderer.reset();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Only now: making the renderer may make the system window anew, without these hints.
  SDL_SetWindowMinimumSize(window.get(), kSurfaceWidth, kSurfaceHeight);
  SetIcon(window.get());
  SDL_ShowWindow(window.get());

  SdlPlatform platform(window.get(), renderer.get(), options);
  auto session = std::make_unique<WindowSession>(platform);
  session->Resize(platform.Geometry());
  platform.Blank(session->frame());  // black, should the window be exposed before the menu
  SessionFrontend frontend(*session, platform);
  RefusalOnStderr host;
  // However it stops (learner, window closed, SIGTERM), it is a normal end.
  return RunProgram(frontend, options.keys, host) ? 0 : 2;
}

}  // namespace

bool ShowsNothing(const char* currentDriver, const char* requested) {
  if (requested != nullptr && requested[0] != '\0') return false;  // asked for: obeyed
  if (currentDriver == nullptr) return true;
  const std::string_view driver = currentDriver;
  return driver == "offscreen" || driver == "dummy";
}

int RunDesktop(const WindowOptions& options) {
  try {
    return RunInWindow(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gaikaku: %s\n", e.what());
    return 1;
  }
}

}  // namespace gaikaku
