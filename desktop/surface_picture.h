// The picture in the window's own surface: the program's scaled pixels, only changed rows sent.
#pragma once

#include <SDL.h>

#include <memory>
#include <string_view>

#include "console/surface.h"
#include "window/placement.h"
#include "window/window_pixels.h"

namespace gaikaku {

// Shows frames without a renderer (SDL_HINT_FRAMEBUFFER_ACCELERATION "0": SDL's window surface
// is the X server's image of the window): WindowPixels draws the scaled picture and the status
// strip straight into the surface, black around, and only the rows that changed go to the screen.
class SurfacePicture {
 public:
  explicit SurfacePicture(SDL_Window* window) : window_(window) {}

  void Present(const Frame& frame, const PictureLayout& layout);
  void ShowStatus(std::string_view text);
  // The window's size changed: its surface is made anew at the next present.
  void Resized() { pixels_.Detach(); surface_ = nullptr; }
  // The whole window to the screen again (after it was uncovered).
  void Expose();

  Size output() const;

 private:
  struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };

  // The surface drawn into, black around the picture; false when SDL has none.
  bool Prepare(const PictureLayout& layout);
  void Send(RowSpan rows);

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // the window's, owned by SDL
  // Where the pixels are drawn when the window's surface is not in 32-bit XRGB: converted from
  // there when sent.
  std::unique_ptr<SDL_Surface, SurfaceDeleter> canvas_;
  PictureLayout layout_;
  WindowPixels pixels_;
};

}  // namespace gaikaku
