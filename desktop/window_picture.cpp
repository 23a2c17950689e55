// Drawing the frame into the window at the size the scaling rule gives.
#include "desktop/window_picture.h"

#include <stdexcept>
#include <string>

#include "window/palette_pixels.h"
#include "window/status_strip.h"

namespace gaikaku {

namespace {

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

}  // namespace

WindowPicture::WindowPicture(SDL_Renderer* renderer) : renderer_(renderer) { CreatePictureTexture(); }

void WindowPicture::CreatePictureTexture() {
  strip_.reset();
  enlarged_.reset();
  enlargedScale_ = 0;
  picture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kSurfaceWidth, kSurfaceHeight));
  if (!picture_) Fail("SDL_CreateTexture failed");
}

void WindowPicture::Upload(const Frame& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) != 0) Fail("SDL_LockTexture failed");
  ConvertFrame<Argb>(frame, pixels, pitch);
  SDL_UnlockTexture(picture_.get());
}

void WindowPicture::Recreate(const Frame& frame) {
  CreatePictureTexture();
  Upload(frame);
}

Size WindowPicture::output() const {
  Size size;
  if (SDL_GetRendererOutputSize(renderer_, &size.width, &size.height) != 0) return {};
  return size;
}

SDL_Texture* WindowPicture::Enlarged(int scale) {
  if (scale == enlargedScale_ && enlarged_) return enlarged_.get();
  enlarged_.reset();
  enlargedScale_ = 0;
  if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) return nullptr;
  enlarged_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    kSurfaceWidth * scale, kSurfaceHeight * scale));
  if (!enlarged_ || SDL_SetTextureScaleMode(enlarged_.get(), SDL_ScaleModeLinear) != 0) {
    enlarged_.reset();
    return nullptr;
  }
  enlargedScale_ = scale;
  return enlarged_.get();
}

void WindowPicture::Draw(const PictureLayout& at) {
  const SDL_Rect place{at.x, at.y, at.fit.width, at.fit.height};
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);

  SDL_Texture* enlarged = at.fit.kind == ScaleKind::Sharp ? Enlarged(at.fit.wholeScale) : nullptr;
  if (enlarged != nullptr && SDL_SetRenderTarget(renderer_, enlarged) == 0) {
    // Nearest neighbour to the whole multiple: every picture pixel an even square...
    SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, picture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    // ...then smoothly down to the size that fills the window: edges soften by one pixel at most.
    SDL_RenderCopy(renderer_, enlarged, nullptr, &place);
  } else {
    // Whole numbers stay exact; a picture reduced below 1x (or a renderer without render
    // targets) is sampled linearly.
    const bool whole = at.fit.kind == ScaleKind::Whole;
    SDL_SetTextureScaleMode(picture_.get(), whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, picture_.get(), nullptr, &place);
  }
  DrawStrip(at);
}

void WindowPicture::ShowStatus(std::string_view text) {
  if (text == status_) return;
  status_ = std::string(text);
  strip_.reset();
}

void WindowPicture::DrawStrip(const PictureLayout& at) {
  const StripLayout strip = LayOutStrip(status_, at.fit);
  if (strip.rows.empty()) return;
  if (!strip_ || !(stripFit_ == at.fit)) {
    // The strip's rows of the picture alone, drawn as WindowPixels draws them over the picture.
    const auto width = static_cast<std::size_t>(at.fit.width);
    stripPixels_.assign(width * static_cast<std::size_t>(at.fit.height), 0);
    gaikaku::DrawStrip(status_, at.fit, stripPixels_, width, Argb(kStripGround), Argb(kStripInk));
    strip_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   at.fit.width, strip.rows.size()));
    if (!strip_) return;
    SDL_UpdateTexture(strip_.get(), nullptr, stripPixels_.data() + width * static_cast<std::size_t>(strip.rows.first),
                      at.fit.width * 4);
    stripFit_ = at.fit;
  }
  const SDL_Rect place{at.x, at.y + strip.rows.first, at.fit.width, strip.rows.size()};
  SDL_RenderCopy(renderer_, strip_.get(), nullptr, &place);
}

}  // namespace gaikaku
