// A drag on the picture turned into the very move keys that take a vertex where the pointer leads.
#pragma once

#include <cstddef>
#include <optional>

#include "console/console.h"
#include "console/key.h"
#include "console/program_view.h"

namespace gaikaku {

class VertexDrag {
 public:
  // A drag that starts at `pointer` (picture pixels): on the movable vertex within `radius`
  // picture pixels of it, or on its letter; the nearer one when both are. None elsewhere.
  static std::optional<VertexDrag> Start(const MovableVertices& movable, Point pointer, float radius);

  // The pointer has moved on to `pointer` (picture pixels; off the picture too).
  void MoveTo(Point pointer) { pointer_ = pointer; }

  // The key that takes the vertex one step nearer to where the drag leads, or the empty key
  // once it is there. Each whole step of pointer travel along x or y is one key; the axis with
  // more steps left goes first (y when they are even), so that a slanting drag moves the vertex
  // along a staircase.
  Key NextKey(const MovableVertices& movable) const;

  std::size_t vertex() const { return vertex_; }

 private:
  VertexDrag(std::size_t vertex, Point vertexAtStart, Point pointerAtStart)
      : vertex_(vertex), vertexAtStart_(vertexAtStart), pointerAtStart_(pointerAtStart),
        pointer_(pointerAtStart) {}

  std::size_t vertex_;
  Point vertexAtStart_;
  Point pointerAtStart_;
  Point pointer_;
};

}  // namespace gaikaku
