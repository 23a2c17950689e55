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

// A line of text on the screen that a tap or click chooses, as its key would: a menu's line.
struct ChoiceLine {
  int left = 0;  // its box in picture pixels: left and top inside, left + width and top + height
  int top = 0;   // outside
  int width = 0;
  int height = 0;
  Key key;

  bool Holds(Point at) const {
    return at.x >= static_cast<float>(left) && at.x < static_cast<float>(left + width) &&
           at.y >= static_cast<float>(top) && at.y < static_cast<float>(top + height);
  }
};

// The lines chosen by a tap now: the menu's four at the menu, none elsewhere.
struct ChoiceLines {
  std::array<ChoiceLine, 4> items{};
  std::size_t count = 0;

  const ChoiceLine* begin() const { return items.data(); }
  const ChoiceLine* end() const { return items.data() + count; }
  bool empty() const { return count == 0; }
};

class ProgramView {
 public:
  virtual const Screen& screen() const = 0;
  virtual MovableVertices Movable() const = 0;
  virtual ChoiceLines Choices() const { return {}; }

 protected:
  ~ProgramView() = default;
};

}  // namespace gaikaku
