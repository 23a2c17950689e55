// Formatting the lesson state and the text grid for the replay tool's output.
#include "replay/report.h"

#include "console/float_text.h"
#include "console/utf8.h"
#include "console/key_script.h"

namespace gaikaku {

std::string StateReport(const LessonState& state, bool ended) {
  std::string out;
  for (const NamedField& f : kNumberFields) {
    out += f.name;
    out += ' ';
    out += ShortestFloat(state.*f.field);
    out += '\n';
  }
  out += "A";
  if (!state.A.empty()) out += " " + KeyInScriptNotation(state.A);
  out += '\n';
  out += ended ? "ended yes\n" : "ended no\n";
  return out;
}

std::string TextReport(const Screen& screen) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    std::string line = "|";
    for (int column = 0; column < kColumns; ++column) {
      const TextCell& cell = screen.cell(column, row);
      if (cell.part == TextCell::Part::WideRight) continue;
      AppendUtf8(line, cell.character);
    }
    while (line.size() > 1 && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace gaikaku
