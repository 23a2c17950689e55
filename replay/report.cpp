// Formatting the lesson state and the text grid for the replay tool's output.
#include "replay/report.h"

#include <charconv>

#include "console/screen_text.h"
#include "replay/key_script.h"

namespace gaikaku {

std::string ShortestFloat(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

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
