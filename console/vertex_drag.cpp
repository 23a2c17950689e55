// Picking the vertex a drag starts on, and the next move key of the drag.
#include "console/vertex_drag.h"

#include <cmath>

namespace gaikaku {

namespace {

constexpr double kLetterSize = 16;  // a full-width letter: 16 x 16 pixels

double Distance(Point a, Point b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

bool OnLetter(const MovableVertex& v, Point p) {
  return p.x >= v.letter.x && p.x < v.letter.x + kLetterSize && p.y >= v.letter.y &&
         p.y < v.letter.y + kLetterSize;
}

// Whole steps from `from` to `to`, towards zero.
double Steps(double from, double to, double step) { return std::trunc((to - from) / step); }

}  // namespace

std::optional<VertexDrag> VertexDrag::Start(const MovableVertices& movable, Point pointer,
                                            float radius) {
  std::optional<VertexDrag> best;
  double bestDistance = 0;
  for (std::size_t i = 0; i < movable.count; ++i) {
    const MovableVertex& v = movable.items[i];
    const double distance = Distance(v.at, pointer);
    if (distance > radius && !OnLetter(v, pointer)) continue;
    if (!best || distance < bestDistance) {
      best = VertexDrag(i, v.at, pointer);
      bestDistance = distance;
    }
  }
  return best;
}

Key VertexDrag::NextKey(const MovableVertices& movable) const {
  if (vertex_ >= movable.count) return Key{};
  const MovableVertex& v = movable.items[vertex_];
  if (!(v.step > 0)) return Key{};
  const double step = v.step;
  // Where the drag leads: the start plus the whole steps the pointer has travelled.
  const double targetX = vertexAtStart_.x + step * Steps(pointerAtStart_.x, pointer_.x, step);
  const double targetY = vertexAtStart_.y + step * Steps(pointerAtStart_.y, pointer_.y, step);
  // Steps still to go; a vertex the keys keep on the grid of steps is an exact number away.
  const double toGoX = std::round((targetX - v.at.x) / step);
  const double toGoY = std::round((targetY - v.at.y) / step);
  if (!std::isfinite(toGoX) || !std::isfinite(toGoY) || (toGoX == 0 && toGoY == 0)) return Key{};
  if (std::abs(toGoX) > std::abs(toGoY) || toGoY == 0) return toGoX > 0 ? v.right : v.left;
  return toGoY > 0 ? v.down : v.up;
}

}  // namespace gaikaku
