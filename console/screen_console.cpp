// Console operations carried out on the screen model, with keys from the front end.
#include "console/screen_console.h"

namespace gaikaku {

void ScreenConsole::SetColor(int text) { screen_.SetTextColor(text); }

// Only black is used as background; the other values of the menu's form change nothing.
void ScreenConsole::SetColor(int text, int /*background*/, int /*border*/, int /*plane*/) {
  screen_.SetTextColor(text);
}

void ScreenConsole::Restart(std::size_t drawFromClear) {
  screen_.Clear();
  screen_.SetTextColor(Screen::kFirstTextColor);
  screen_.Locate(0, 0);
  while (!keys_.empty()) keys_.Pop();
  clears_ = 0;
  drawFromClear_ = drawFromClear;
}

void ScreenConsole::ClearScreen() {
  ++clears_;
  if (drawing()) screen_.Clear();
}

void ScreenConsole::Locate(int column, int row) { screen_.Locate(column, row); }

void ScreenConsole::PrintText(std::string_view text) {
  if (drawing()) screen_.Print(text);
}

Key ScreenConsole::WaitKey() {
  if (const auto end = frontend_.WaitForKey(view_, keys_)) StopRun(*end);
  return keys_.Pop();
}

Key ScreenConsole::PollKey() {
  if (const auto end = frontend_.CollectKeys(keys_)) StopRun(*end);
  return keys_.Pop();
}

void ScreenConsole::DrawPolyline(std::span<const Point> points, int color) {
  if (drawing()) screen_.DrawPolyline(points, color);
}

void ScreenConsole::DrawLine(Point from, Point to, int color) {
  if (drawing()) screen_.DrawLine(from, to, color);
}

void ScreenConsole::DrawCircle(Point centre, float radius, int color) {
  if (drawing()) screen_.DrawCircle(centre, radius, color);
}

void ScreenConsole::DrawSymbol(Point top_left, std::string_view text, int color) {
  if (drawing()) screen_.DrawSymbol(top_left, text, color);
}

void ScreenConsole::EndProgram() { StopRun(RunEnd::LearnerEnded); }

}  // namespace gaikaku
