// Drawing the program's pixels into SDL's window surface and sending the rows that changed.
#include "desktop/surface_picture.h"

#include <cstddef>
#include <cstdint>

namespace gaikaku {

namespace {

// Prepare binds pixels_ to the window surface, or to canvas_ when the surface has another pixel
// format, and Present draws a frame there and sends the result. Send and Expose copy from canvas_
// first if it is in use. surface_ and layout_ record what the last Prepare set up, and a null
// surface_ stops anything being sent.
bool TakesArgbWords(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

Size SurfacePicture::output() const {
  Size size;
  SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
  return size;
}

bool SurfacePicture::Prepare(const PictureLayout& layout) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    pixels_.Detach();
    surface_ = nullptr;
    return false;
  }
  if (surface == surface_ && layout == layout_ && pixels_.AttachedAt(layout.fit)) return true;
  surface_ = surface;
  layout_ = layout;
  SDL_Surface* target = surface;
  canvas_.reset();
  if (!TakesArgbWords(surface)) {
    canvas_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!canvas_) return false;
    target = canvas_.get();
  }
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  // A picture that would reach past the target's right or bottom edge is not attached, so only
  // black is left.
  if (layout.fit.width > 0 && layout.fit.height > 0 && layout.x + layout.fit.width <= target->w &&
      layout.y + layout.fit.height <= target->h) {
    // SDL gives the pitch in bytes, but the pointer steps in 32-bit words: 5200 bytes are 1300
    // words, so a corner at (10, 10) is word 13010.
    const std::size_t pitch = static_cast<std::size_t>(target->pitch) / sizeof(std::uint32_t);
    auto* corner = static_cast<std::uint32_t*>(target->pixels) + static_cast<std::size_t>(layout.y) * pitch +
                   static_cast<std::size_t>(layout.x);
    pixels_.Attach(layout.fit, corner, pitch);
  } else {
    pixels_.Detach();
  }
  return true;
}

void SurfacePicture::Present(const Frame& frame, const PictureLayout& layout) {
  // Must be worked out before Prepare, which updates the very fields compared here.
  const bool again = !(surface_ != nullptr && layout == layout_ && pixels_.AttachedAt(layout.fit));
  if (!Prepare(layout)) return;
  const RowSpan rows = pixels_.ShowFrame(frame);
  if (again) {
    Expose();  // the bars too
  } else {
    Send(rows);
  }
}

void SurfacePicture::ShowStatus(std::string_view text) {
  const RowSpan rows = pixels_.ShowStatus(text);
  if (surface_ != nullptr) Send(rows);
}

void SurfacePicture::Send(RowSpan rows) {
  if (rows.empty() || surface_ == nullptr) return;
  // Rows count from the picture's top: first row 32 with layout_.y 10 is surface row 42.
  const SDL_Rect rect{layout_.x, layout_.y + rows.first, layout_.fit.width, rows.size()};
  if (canvas_) {
    // SDL_BlitSurface writes the clipped rectangle back into its destination argument, hence the
    // copy.
    SDL_Rect to = rect;
    SDL_BlitSurface(canvas_.get(), &rect, surface_, &to);
  }
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

void SurfacePicture::Expose() {
  if (surface_ == nullptr) return;
  if (canvas_) SDL_BlitSurface(canvas_.get(), nullptr, surface_, nullptr);
  SDL_UpdateWindowSurface(window_);
}

}  // namespace gaikaku
