// Picking the vertex a drag starts on, and the next move key of the drag.
#include "window/vertex_drag.h"

#include <algorithm>
#include <cmath>

#include "console/surface.h"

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

bool Finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whole steps from `from` to `to`, towards zero.
double Steps(double from, double to, double step) { return std::trunc((to - from) / step); }

// Where the drag leads along one axis: `start` plus the whole steps the pointer has travelled,
// kept to the steps that stay on the picture's pixels 0 to size - 1 (from a start off the
// picture, the nearest such step).
double Target(double start, double pointerStart, double pointer, double step, int size) {
  const double lowest = std::ceil((0 - start) / step);
  const double highest = std::floor((size - 1 - start) / step);
  const double steps = Steps(pointerStart, pointer, step);
  if (lowest > highest) return start;  // a step wider than the picture: stay
  return start + step * std::clamp(steps, lowest, highest);
}

}  // namespace

std::optional<VertexDrag> VertexDrag::Start(const MovableVertices& movable, Point pointer,
                                            float radius) {
  std::optional<VertexDrag> best;
  if (!Finite(pointer) || !std::isfinite(radius)) return best;
  // Only on the picture or within reach of it: a vertex the keys took far away stays theirs.
  const float reach = std::clamp(radius, 0.0F, kMaxGrabRadius);
  if (pointer.x < -reach || pointer.x > kSurfaceWidth + reach || pointer.y < -reach ||
      pointer.y > kSurfaceHeight + reach) {
    return best;
  }
  double bestDistance = 0;
  for (std::size_t i = 0; i < movable.count; ++i) {
    const MovableVertex& v = movable.items[i];
    const double distance = Distance(v.at, pointer);
    if (distance > reach && !OnLetter(v, pointer)) continue;
    if (!best || distance < bestDistance) {
      best = VertexDrag(i, v.at, pointer);
      bestDistance = distance;
    }
  }
  return best;
}

void VertexDrag::MoveTo(Point pointer) {
  if (Finite(pointer)) pointer_ = pointer;
}

Key VertexDrag::NextKey(const MovableVertices& movable) const {
  if (vertex_ >= movable.count) return Key{};
  const MovableVertex& v = movable.items[vertex_];
  if (!(v.step > 0) || !std::isfinite(v.step)) return Key{};
  const double step = v.step;
  const double targetX = Target(vertexAtStart_.x, pointerAtStart_.x, pointer_.x, step, kSurfaceWidth);
  const double targetY = Target(vertexAtStart_.y, pointerAtStart_.y, pointer_.y, step, kSurfaceHeight);
  // Steps still to go; a vertex the keys keep on the grid of steps is an exact number away.
  const double toGoX = std::round((targetX - v.at.x) / step);
  const double toGoY = std::round((targetY - v.at.y) / step);
  if (!std::isfinite(toGoX) || !std::isfinite(toGoY) || (toGoX == 0 && toGoY == 0)) return Key{};
  if (std::abs(toGoX) > std::abs(toGoY) || toGoY == 0) return toGoX > 0 ? v.right : v.left;
  return toGoY > 0 ? v.down : v.up;
}

}  // namespace gaikaku
