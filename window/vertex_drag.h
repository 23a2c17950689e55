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
  // The widest reach of a grab, in picture pixels, however small the picture is shown: a
  // fingertip on a picture shown at half size. It bounds how far a drag may lead.
  static constexpr float kMaxGrabRadius = 64;

  // A drag that starts at `pointer` (picture pixels): on the movable vertex within `radius`
  // picture pixels of it, or on its letter; the nearer one when both are. None elsewhere, and
  // none for a pointer or radius that is not a finite number, or a pointer farther off the
  // picture than the radius (at most kMaxGrabRadius).
  static std::optional<VertexDrag> Start(const MovableVertices& movable, Point pointer, float radius);

  // The pointer has moved on to `pointer` (picture pixels; off the picture too). A position
  // that is not a finite number is no move.
  void MoveTo(Point pointer);

  // The key that takes the vertex one step nearer to where the drag leads, or the empty key
  // once it is there. Each whole step of pointer travel along x or y is one key, but a drag
  // never leads a vertex off the picture: it stops at the last step inside it. The axis with
  // more steps left goes first (y when they are even), so that a slanting drag moves the vertex
  // along a staircase. From anywhere, a drag owes at most 64 + 40 steps of a 10-pixel grid.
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
