// The picture in the window: the frame's pixels in a texture, drawn by the scaling rule.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/surface.h"
#include "window/placement.h"

namespace gaikaku {

// Shows frames in the renderer's output by FitPicture: a whole-number scale by nearest
// neighbour; "sharp", by nearest neighbour into a render-target texture at the next whole
// multiple and from there smoothly (linear) down to the exact size; below 640 x 400 smoothly.
// The picture stands centred between black bars.
class WindowPicture {
 public:
  explicit WindowPicture(SDL_Renderer* renderer);  // throws std::runtime_error when SDL fails

  // Converts the frame into the texture (through the palette).
  void Upload(const Frame& frame);
  // Draws the last uploaded frame into the output, placed by `layout`, and presents it.
  void Present(const PictureLayout& layout) {
    Draw(layout);
    SDL_RenderPresent(renderer_);
  }
  // The drawing alone, before the present.
  void Draw(const PictureLayout& layout);
  // The status strip drawn over the picture from the next present on (empty: none).
  void ShowStatus(std::string_view text);
  // After SDL_RENDER_DEVICE_RESET every texture is gone: makes them again from `frame`.
  void Recreate(const Frame& frame);

  Size output() const;

 private:
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };
  using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

  void CreatePictureTexture();
  // The render target for `scale` times the picture, made when the scale changes; null when
  // the renderer cannot draw into textures.
  SDL_Texture* Enlarged(int scale);

  // The strip's pixels, drawn by the core at the picture's fit, as a texture over the picture.
  void DrawStrip(const PictureLayout& layout);

  SDL_Renderer* renderer_;
  std::string status_;
  TexturePtr strip_;
  PictureFit stripFit_;  // the fit strip_ was drawn for
  std::vector<std::uint32_t> stripPixels_;
  TexturePtr picture_;   // 640 x 400, streaming
  TexturePtr enlarged_;  // 640 x 400 times enlargedScale_, render target, sampled linearly
  int enlargedScale_ = 0;
};

}  // namespace gaikaku
