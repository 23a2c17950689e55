// The desktop front end: an SDL2 window that shows the screen and turns key presses into keys.
#include "desktop/sdl_frontend.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/frontend.h"
#include "desktop/argb_pixels.h"
#include "console/palette.h"
#include "console/surface.h"
#include "shell/program.h"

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
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

class SdlVideo {
 public:
  SdlVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw SdlError("SDL_Init failed");
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

bool IsModifier(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The digit of a keypad key, or '\0'. Keypad keys are told by their place on the keyboard,
// so they give digits with NumLock off too (then their keycodes are cursor keys).
char KeypadDigit(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1));
  }
  return scancode == SDL_SCANCODE_KP_0 ? '0' : '\0';
}

class SdlFrontend final : public Frontend {
 public:
  SdlFrontend(SDL_Window* window, SDL_Renderer* renderer, const DesktopOptions& options)
      : window_(window), renderer_(renderer), options_(options), frame_(std::make_unique<Frame>()) {
    CreateTexture();
    Upload();  // black until the first frame, should the window be exposed before it
  }

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    Show(view.screen());
    if (options_.exitAfterFirstFrame) return RunEnd::InputUsedUp;
    // SDL_WaitEvent sleeps until an event arrives; events already pending return at once.
    while (keys.empty()) {
      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) throw SdlError("SDL_WaitEvent failed");
      if (const auto end = Handle(event, keys)) return end;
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
    return std::nullopt;
  }

 private:
  void CreateTexture() {
    texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kSurfaceWidth, kSurfaceHeight));
    if (!texture_) throw SdlError("SDL_CreateTexture failed");
  }

  // Composes the screen, converts it into the texture and presents it.
  void Show(const Screen& screen) {
    screen.Compose(*frame_);
    Upload();
    Present();
  }

  void Upload() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) {
      throw SdlError("SDL_LockTexture failed");
    }
    ConvertToArgb(*frame_, pixels, pitch);
    SDL_UnlockTexture(texture_.get());
  }

  // Draws the last frame into the window again: the logical size and integer scale put it
  // at a whole-number scale, centred between black bars.
  void Present() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void ToggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0u : std::uint32_t{SDL_WINDOW_FULLSCREEN_DESKTOP});
    Present();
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
            Present();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN: {
        const KeyPress press = TranslateKeyDown(event.key.keysym, event.key.repeat != 0);
        if (press.kind == KeyPress::Kind::Deliver) keys.Push(press.key);
        if (press.kind == KeyPress::Kind::ToggleFullscreen) ToggleFullscreen();
        break;
      }
      case SDL_RENDER_TARGETS_RESET:
        Present();
        break;
      case SDL_RENDER_DEVICE_RESET:  // every texture is lost
        CreateTexture();
        Upload();
        Present();
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  DesktopOptions options_;
  std::unique_ptr<Frame> frame_;  // the frame last shown
  TexturePtr texture_;
};

int RunInWindow(const DesktopOptions& options) {
  SdlVideo video;
  // Nearest-neighbour sampling keeps every pixel crisp; it applies to textures made after it.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

  SDL_Rect usable{0, 0, kSurfaceWidth, kSurfaceHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kSurfaceWidth, kSurfaceHeight};
  const int scale = InitialScale(usable);
  WindowPtr window(SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    kSurfaceWidth * scale, kSurfaceHeight * scale,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) throw SdlError("SDL_CreateWindow failed");
  SDL_SetWindowMinimumSize(window.get(), kSurfaceWidth, kSurfaceHeight);
  // With text input on, an input method (a Japanese one in particular) takes digits, letters
  // and cursor keys for its composition; off, every key arrives as a key-down event.
  SDL_StopTextInput();

  RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, 0));
  if (!renderer) throw SdlError("SDL_CreateRenderer failed");
  if (SDL_RenderSetLogicalSize(renderer.get(), kSurfaceWidth, kSurfaceHeight) != 0 ||
      SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE) != 0) {
    throw SdlError("cannot set the window's scaling");
  }

  SdlFrontend frontend(window.get(), renderer.get(), options);
  auto program = std::make_unique<Program>(frontend);
  program->Run();  // however it stops (learner, window closed, SIGTERM), it is a normal end
  return 0;
}

}  // namespace

KeyPress TranslateKeyDown(const SDL_Keysym& keysym, bool repeat) {
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  if (keysym.sym == SDLK_F11 || (alt && (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER))) {
    return {repeat ? KeyPress::Kind::Ignored : KeyPress::Kind::ToggleFullscreen, Key{}};
  }
  if (IsModifier(keysym.scancode)) return {};
  if (const char digit = KeypadDigit(keysym.scancode); digit != '\0') {
    return {KeyPress::Kind::Deliver, Key{digit}};
  }
  switch (keysym.sym) {
    case SDLK_RIGHT:
      return {KeyPress::Kind::Deliver, kKeyRight};
    case SDLK_LEFT:
      return {KeyPress::Kind::Deliver, kKeyLeft};
    case SDLK_UP:
      return {KeyPress::Kind::Deliver, kKeyUp};
    case SDLK_DOWN:
      return {KeyPress::Kind::Deliver, kKeyDown};
    default:
      break;
  }
  // Keycodes of character keys are their unshifted character; letters are lower case.
  if (keysym.sym >= 0x20 && keysym.sym <= 0x7e) {
    return {KeyPress::Kind::Deliver, Key{static_cast<char>(keysym.sym)}};
  }
  return {KeyPress::Kind::Deliver, kOtherKey};
}

int InitialScale(const SDL_Rect& usable) {
  const int across = usable.w * 9 / 10 / kSurfaceWidth;
  const int down = usable.h * 9 / 10 / kSurfaceHeight;
  return std::max(1, std::min(across, down));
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
