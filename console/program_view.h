// What a front end may read of the running program at a wait: the screen, and the vertices
// that a drag on the picture may move while the shape is being edited.
#pragma once

#include <array>
#include <cstddef>

#include "console/console.h"
#include "console/key.h"
#include "console/screen.h"

namespace gaikaku {

// One vertex that keys move by 10 picture pixels, and the keys that do it.
struct MovableVertex {
  Point at;      // the vertex, in picture pixels
  Point letter;  // top-left corner of its 16 x 16 letter
  float step;    // how far one key moves it
  Key right, left, up, down;
};

// The vertices movable now: none outside shape editing, one in the triangle, two otherwise.
struct MovableVertices {
  std::array<MovableVertex, 2> items{};
  std::size_t count = 0;

  const MovableVertex* begin() const { return items.data(); }
  const MovableVertex* end() const { return items.data() + count; }
  bool empty() const { return count == 0; }
};

class ProgramView {
 public:
  virtual const Screen& screen() const = 0;
  virtual MovableVertices Movable() const = 0;

 protected:
  ~ProgramView() = default;
};

}  // namespace gaikaku
