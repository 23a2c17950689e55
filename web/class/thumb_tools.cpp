// The teacher's tools on a seat of the thumbnails' core: the link of the moment the seat shows,
// its picture saved as the lesson saves one (the screen's colours or a white ground), and its
// picture scaled by the program's one scaling rule for a larger view.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/paper_marks.h"
#include "console/surface.h"
#include "shell/moment.h"
#include "shell/program.h"
#include "web/class/thumb_seat.h"
#include "window/palette_pixels.h"
#include "window/picture_fit.h"
#include "window/sharp_reduction.h"

namespace {

// `bytes` copied into memory of the caller's (freed with free), its address into `out`; the
// count, or -1 when there is no room.
int HandOver(std::span<const std::uint8_t> bytes, std::uint8_t** out) {
  auto* copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(bytes.size(), 1)));
  if (copy == nullptr) return -1;
  std::memcpy(copy, bytes.data(), bytes.size());
  *out = copy;
  return static_cast<int>(bytes.size());
}

}  // namespace

extern "C" {

// The key script of the moment the seat shows, as the lesson's link button gives it (the keys
// that lead to where the run stands, in the moment notation), into memory for the caller to
// free: its length, or -1 (no run yet, or out of memory).
EMSCRIPTEN_KEEPALIVE int gaikaku_thumb_seat_moment(const gaikaku::Seat* seat, std::uint8_t** out) {
  const gaikaku::Program* program = seat ? gaikaku::SeatProgram(*seat) : nullptr;
  if (program == nullptr) return -1;
  try {
    const std::string script = gaikaku::MomentScript(program->MomentKeys());
    return HandOver(std::span(reinterpret_cast<const std::uint8_t*>(script.data()), script.size()), out);
  } catch (...) {
    return -1;
  }
}

// The seat's picture as the lesson saves it (EncodePicture: a PNG whose colour table is the
// screen's palette, or the paper palette with the angle dots' shapes when `paper` is 1), each
// pixel a `scale` x `scale` block (1 to 8), into memory for the caller to free: its size, or -1.
EMSCRIPTEN_KEEPALIVE int gaikaku_thumb_seat_png(const gaikaku::Seat* seat, int paper, int scale, std::uint8_t** out) {
  using namespace gaikaku;
  const Program* program = seat ? SeatProgram(*seat) : nullptr;
  if (program == nullptr || scale < 1 || scale > 8) return -1;
  try {
    auto frame = std::make_unique<Frame>();
    program->screen().Compose(*frame);
    const std::vector<std::uint8_t> png = EncodePicture(*frame, program->screen().dots(), scale,
                                                        paper == 1 ? PictureColours::Paper : PictureColours::Screen);
    return HandOver(png, out);
  } catch (...) {
    return -1;
  }
}

// The seat's picture in an area of `width` x `height` device pixels by the program's scaling
// rule (FitPicture: a whole multiple, or sharp: nearest neighbour to a whole multiple and then
// reduced), as a canvas's RGBA bytes into `out` (room for width x height pixels), rows of the
// fit's width; into `fit` its width, height, kind (0 whole, 1 sharp, 2 smooth) and whole scale.
// 0, or -1 (no run yet, an empty area, out of memory).
EMSCRIPTEN_KEEPALIVE int gaikaku_thumb_seat_fit(const gaikaku::Seat* seat, int width, int height, std::uint32_t* out,
                                                int* fit) {
  using namespace gaikaku;
  const Program* program = seat ? SeatProgram(*seat) : nullptr;
  if (program == nullptr || width <= 0 || height <= 0) return -1;
  try {
    const PictureFit picture = FitPicture(width, height);
    if (picture.width <= 0 || picture.height <= 0) return -1;
    auto frame = std::make_unique<Frame>();
    program->screen().Compose(*frame);
    const SharpReduction reduction(picture);
    const auto count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    reduction.Reduce<RgbaBytes>(*frame, std::span(out, count), static_cast<std::size_t>(picture.width));
    fit[0] = picture.width;
    fit[1] = picture.height;
    fit[2] = static_cast<int>(picture.kind);
    fit[3] = picture.wholeScale;
  } catch (...) {
    return -1;
  }
  return 0;
}

}  // extern "C"
