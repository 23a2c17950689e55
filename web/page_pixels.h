// The page's picture as canvas bytes (R, G, B, A) through the palette, 16 pixels a step with
// WebAssembly's vector instructions: each channel of the 16 colours is one vector, looked up by
// a byte shuffle, and the channels are then interleaved.
#pragma once

#include <wasm_simd128.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/palette.h"
#include "console/surface.h"

namespace gaikaku {

// Writes the frame as kSurfaceWidth x kSurfaceHeight RGBA pixels, row after row, into `out`,
// and tells whether any differ from the bytes `out` held (when `compare`; else true). The page
// needs no copy of the picture on show to see that a picture is the same: its canvas bytes are
// the copy. The browser runs it at the first picture, before its optimising compiler has seen
// it: a few vector instructions for 16 pixels cost far less there than 8 table look-ups.
inline bool ConvertFrameToRgba(const Frame& frame, std::uint8_t* out, bool compare) {
  static_assert(kSurfaceWidth * kSurfaceHeight % 16 == 0);
  std::array<std::uint8_t, 16> reds{}, greens{}, blues{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    reds[i] = kPalette[i].r;
    greens[i] = kPalette[i].g;
    blues[i] = kPalette[i].b;
  }
  const v128_t red = wasm_v128_load(reds.data());
  const v128_t green = wasm_v128_load(greens.data());
  const v128_t blue = wasm_v128_load(blues.data());
  const v128_t low = wasm_u8x16_splat(15);
  const v128_t opaque = wasm_u8x16_splat(255);
  v128_t changed = wasm_i8x16_splat(compare ? 0 : 1);
  for (std::size_t i = 0; i < frame.size(); i += 16, out += 64) {
    const v128_t index = wasm_v128_and(wasm_v128_load(frame.data() + i), low);
    const v128_t r = wasm_i8x16_swizzle(red, index);
    const v128_t g = wasm_i8x16_swizzle(green, index);
    const v128_t b = wasm_i8x16_swizzle(blue, index);
    // R G pairs and B A pairs of pixels 0-7 and 8-15 ...
    const v128_t rg0 = wasm_i8x16_shuffle(r, g, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t rg1 = wasm_i8x16_shuffle(r, g, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    const v128_t ba0 = wasm_i8x16_shuffle(b, opaque, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t ba1 = wasm_i8x16_shuffle(b, opaque, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    // ... then whole pixels, four to a vector.
    const std::array<v128_t, 4> pixels{
        wasm_i8x16_shuffle(rg0, ba0, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23),
        wasm_i8x16_shuffle(rg0, ba0, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31),
        wasm_i8x16_shuffle(rg1, ba1, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23),
        wasm_i8x16_shuffle(rg1, ba1, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31)};
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      if (compare) changed = wasm_v128_or(changed, wasm_v128_xor(wasm_v128_load(out + 16 * k), pixels[k]));
      wasm_v128_store(out + 16 * k, pixels[k]);
    }
  }
  return wasm_v128_any_true(changed);
}

}  // namespace gaikaku
