// The end prompt every lesson screen closes with.
#include <string_view>

#include "shell/shell.h"
#include "shell/shell_texts.h"

namespace gaikaku {

void AskEndOrMenu(Console& console, LessonState& state, const PolygonLesson& row) {
  constexpr std::string_view kSpaces =
      "                                                                                ";
  console.Locate(0, 22);
  console.PrintText(kSpaces.substr(0, static_cast<std::size_t>(row.blankWidth)));
  console.Locate(10, 22);
  console.PrintText(kEndPrompt);
  for (;;) {
    state.A = console.WaitKey();
    if (state.A == Key{'1'}) console.EndProgram();
    if (state.A == Key{'9'}) return;
  }
}

}  // namespace gaikaku
