// The lesson screen's header and the discarding of keys typed while a picture was drawn.
#include "lesson/lesson_screen.h"

namespace gaikaku {

void PrintLessonHeader(Console& console, const PolygonLesson& row) {
  if (row.questionColor) console.SetColor(*row.questionColor);
  console.Locate(24, 2);
  console.PrintText(row.question);
  if (row.instructionColor) console.SetColor(*row.instructionColor);
  console.Locate(10, 22);
  console.PrintText(row.instruction);
}

void FlushKeys(Console& console, LessonState& state) {
  do {
    state.A = console.PollKey();
  } while (!state.A.empty());
}

}  // namespace gaikaku
