// Formatting the lesson state and the text grid for the replay tool's output.
#include "replay/report.h"

#include "console/float_text.h"
#include "console/key_script.h"
#include "console/screen_text.h"
#include "console/utf8.h"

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
    out += '|';
    out += TextRow(screen, row);
    out += '\n';
  }
  return out;
}

}  // namespace gaikaku
