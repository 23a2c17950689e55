// The pieces every lesson screen shares: its header, the end prompt and the discarding of keys.
#include <string_view>

#include "shell/shell.h"
#include "shell/shell_texts.h"

namespace gaikaku {

void PrintLessonHeader(Console& console, const PolygonLesson& row) {
  if (row.questionColor) console.SetColor(*row.questionColor);
  console.Locate(24, 2);
  console.PrintText(row.question);
  if (row.instructionColor) console.SetColor(*row.instructionColor);
  console.Locate(10, 22);
  console.PrintText(row.instruction);
}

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

void FlushKeys(Console& console, LessonState& state) {
  do {
    state.A = console.PollKey();
  } while (!state.A.empty());
}

}  // namespace gaikaku
