// The program's outer loop: the menu and the frame of one lesson.
#include <cstddef>

#include "lesson/edit_shape.h"
#include "lesson/figure.h"
#include "lesson/gather.h"
#include "shell/shell.h"
#include "shell/shell_texts.h"

namespace gaikaku {

void RunMenu(Console& console, LessonState& state, LessonPhase& phase) {
  for (;;) {
    phase = {Phase::Menu, nullptr};
    console.SetColor(7, 0, 7, 0);
    console.ClearScreen();
    console.Locate(24, 5);
    console.PrintText(kMenuTitle);
    console.SetColor(7);
    for (std::size_t i = 0; i < kMenuLines.size(); ++i) {
      console.Locate(kMenuColumn, kMenuFirstRow + 2 * static_cast<int>(i));
      console.PrintText(kMenuLines[i]);
    }
    console.SetColor(6);
    console.Locate(20, 17);
    console.PrintText(kMenuPrompt);

    const PolygonLesson* row = nullptr;
    while (row == nullptr) {
      state.A = console.WaitKey();
      row = FindLesson(state.A);
    }
    RunLesson(console, state, *row, phase);
  }
}

void RunLesson(Console& console, LessonState& state, const PolygonLesson& row, LessonPhase& phase) {
  console.ClearScreen();
  PrintLessonHeader(console, row);
  LoadLesson(state, row);
  DrawFigure(console, state, row);
  phase = {Phase::EditingShape, &row};
  EditShape(console, state, row);
  phase = {Phase::Gathering, &row};
  GatherAngles(console, state, row);
  phase = {Phase::EndPrompt, &row};
  AskEndOrMenu(console, state, row);
}

}  // namespace gaikaku
