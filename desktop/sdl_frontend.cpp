// The desktop front end: an SDL2 window that shows the screen and turns key presses into keys.
#include "desktop/sdl_frontend.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/frontend.h"
#include "console/surface.h"
#include "console/vertex_drag.h"
#include "desktop/picture_file.h"
#include "desktop/sdl_keys.h"
#include "desktop/window_icon.h"
#include "desktop/window_layout.h"
#include "desktop/window_picture.h"
#include "shell/program.h"

namespace gaikaku {

namespace {

constexpr const char* kWindowTitle = "多角形の外角の和";
constexpr std::uint64_t kTitleMessageMs = 4000;  // how long the title tells where a picture went
constexpr int kSavedScale = 2;                   // a saved picture is 1280 x 800
constexpr float kGrabRadius = 24;                // window coordinates around a vertex a drag takes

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

class SdlFrontend final : public Frontend {
 public:
  SdlFrontend(SDL_Window* window, SDL_Renderer* renderer, const DesktopOptions& options)
      : window_(window), picture_(renderer), options_(options), frame_(std::make_unique<Frame>()),
        grabCursor_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)) {
    picture_.Upload(*frame_);  // black until the first frame, should the window be exposed before it
  }

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    Show(view.screen());
    movable_ = view.Movable();
    if (movable_.empty()) drag_.reset();  // drags belong to shape editing alone
    UpdateCursor();
    if (options_.exitAfterFirstFrame) return RunEnd::InputUsedUp;
    while (keys.empty()) {
      // A drag gives one move key per wait: the lesson redraws after each and discards keys
      // that came meanwhile, so a second one would be lost.
      if (drag_) {
        if (const Key key = drag_->NextKey(movable_); !key.empty()) {
          keys.Push(key);
          break;
        }
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, TitleWait()) == 0) {
        if (titleUntil_ == 0) throw SdlError("SDL_WaitEvent failed");
        RestoreTitleWhenDue();
        continue;
      }
      if (const auto end = Handle(event, keys)) return end;
      RestoreTitleWhenDue();
    }
    return std::nullopt;
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override {
    // Only the events pending now: keys typed while this runs wait for the next call.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (const auto end = Handle(event, keys)) return end;
    }
    RestoreTitleWhenDue();
    return std::nullopt;
  }

 private:
  // Composes the screen, converts it into the texture and presents it.
  void Show(const Screen& screen) {
    screen.Compose(*frame_);
    picture_.Upload(*frame_);
    picture_.Present();
  }

  void ToggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0u : std::uint32_t{SDL_WINDOW_FULLSCREEN_DESKTOP});
    picture_.Present();
  }

  // ---- pointer: dragging the movable vertices ----

  Point ToPicture(int windowX, int windowY) const {
    Size window;
    SDL_GetWindowSize(window_, &window.width, &window.height);
    return WindowToPicture(static_cast<float>(windowX), static_cast<float>(windowY), window,
                           picture_.output(), picture_.layout());
  }

  float GrabRadius() const {
    Size window;
    SDL_GetWindowSize(window_, &window.width, &window.height);
    return WindowLengthInPicture(kGrabRadius, window, picture_.output(), picture_.layout());
  }

  // The hand over a vertex that a drag would take, and all through a drag.
  void UpdateCursor() {
    bool grab = drag_.has_value();
    if (!grab && pointerInWindow_ && !movable_.empty()) {
      grab = VertexDrag::Start(movable_, ToPicture(pointerX_, pointerY_), GrabRadius()).has_value();
    }
    if (grab == grabShown_ || !grabCursor_) return;
    SDL_SetCursor(grab ? grabCursor_.get() : SDL_GetDefaultCursor());
    grabShown_ = grab;
  }

  void HandlePointer(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return;
        pointerX_ = event.button.x;
        pointerY_ = event.button.y;
        pointerInWindow_ = true;
        // A touch comes as the same left button (SDL turns touches into mouse events).
        drag_ = VertexDrag::Start(movable_, ToPicture(pointerX_, pointerY_), GrabRadius());
        break;
      case SDL_MOUSEMOTION:
        pointerX_ = event.motion.x;
        pointerY_ = event.motion.y;
        pointerInWindow_ = true;
        if (drag_) drag_->MoveTo(ToPicture(pointerX_, pointerY_));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) drag_.reset();
        break;
      default:
        break;
    }
    UpdateCursor();
  }

  // ---- Ctrl+S: the picture for a worksheet ----

  void SavePictureFile() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto folder = PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
    const SavedPicture saved = folder ? SavePicture(*frame_, kSavedScale, *folder, local)
                                      : SavedPicture{{}, "HOME is not set"};
    const std::string title = saved.error.empty() ? "画像を保存しました: " + saved.path.string()
                                                  : "画像を保存できませんでした: " + saved.error;
    SDL_SetWindowTitle(window_, title.c_str());
    titleUntil_ = SDL_GetTicks64() + kTitleMessageMs;
  }

  // How long a wait for events may last: until the title is due back, or for ever.
  int TitleWait() const {
    if (titleUntil_ == 0) return -1;
    const std::uint64_t now = SDL_GetTicks64();
    return now >= titleUntil_ ? 0 : static_cast<int>(titleUntil_ - now);
  }

  void RestoreTitleWhenDue() {
    if (titleUntil_ != 0 && SDL_GetTicks64() >= titleUntil_) {
      SDL_SetWindowTitle(window_, kWindowTitle);
      titleUntil_ = 0;
    }
  }

  // Acts on one event; tells when it stops the run.
  std::optional<RunEnd> Handle(const SDL_Event& event, KeyQueue& keys) {
    switch (event.type) {
      case SDL_QUIT:  // also what SIGTERM and SIGINT become
        return RunEnd::WindowClosed;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return RunEnd::WindowClosed;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED:
            picture_.Present();
            UpdateCursor();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            pointerInWindow_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            drag_.reset();  // the button may be let go where the window cannot see it
            UpdateCursor();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN: {
        const KeyAction action = TranslateKeyDown(event.key.keysym, event.key.repeat != 0);
        if (action.kind == KeyAction::Kind::Deliver) keys.Push(action.key);
        if (action.kind == KeyAction::Kind::ToggleFullscreen) ToggleFullscreen();
        if (action.kind == KeyAction::Kind::SavePicture) SavePictureFile();
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONUP:
        HandlePointer(event);
        break;
      case SDL_RENDER_TARGETS_RESET:
        picture_.Present();
        break;
      case SDL_RENDER_DEVICE_RESET:  // every texture is lost
        picture_.Recreate(*frame_);
        picture_.Present();
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  SDL_Window* window_;
  WindowPicture picture_;
  DesktopOptions options_;
  std::unique_ptr<Frame> frame_;  // the frame last shown
  MovableVertices movable_;       // as at the last wait: what the learner sees
  std::optional<VertexDrag> drag_;
  CursorPtr grabCursor_;
  bool grabShown_ = false;
  bool pointerInWindow_ = false;
  int pointerX_ = 0;  // window coordinates of the pointer, last seen
  int pointerY_ = 0;
  std::uint64_t titleUntil_ = 0;  // SDL ticks when the title returns, 0 when it shows the title
};

void SetIcon(SDL_Window* window) {
  IconImage icon = BuiltInIcon();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

int RunInWindow(const DesktopOptions& options) {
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
  // Only now: making the renderer may make the system window anew, without these hints.
  SDL_SetWindowMinimumSize(window.get(), kSurfaceWidth, kSurfaceHeight);
  SetIcon(window.get());
  SDL_ShowWindow(window.get());

  SdlFrontend frontend(window.get(), renderer.get(), options);
  auto program = std::make_unique<Program>(frontend);
  program->Run();  // however it stops (learner, window closed, SIGTERM), it is a normal end
  return 0;
}

}  // namespace

bool ShowsNothing(const char* currentDriver, const char* requested) {
  if (requested != nullptr && requested[0] != '\0') return false;  // asked for: obeyed
  if (currentDriver == nullptr) return true;
  const std::string_view driver = currentDriver;
  return driver == "offscreen" || driver == "dummy";
}

int RunDesktop(const DesktopOptions& options) {
  try {
    return RunInWindow(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gaikaku: %s\n", e.what());
    return 1;
  }
}

}  // namespace gaikaku
