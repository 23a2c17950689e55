// The text grid as plain text, row by row: what the replay tool prints and a screen reader reads.
#pragma once

#include <string>

#include "console/screen.h"
#include "console/utf8.h"

namespace gaikaku {

// One row of the text grid in UTF-8: each character once (a full-width one fills two cells),
// trailing spaces removed. Off the lesson path: it allocates.
inline std::string TextRow(const Screen& screen, int row) {
  std::string line;
  for (int column = 0; column < kColumns; ++column) {
    const TextCell& cell = screen.cell(column, row);
    if (cell.part == TextCell::Part::WideRight) continue;
    AppendUtf8(line, cell.character);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace gaikaku
