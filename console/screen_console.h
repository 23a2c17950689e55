// The console the lessons run on: the screen model, the key queue, and a front end.
#pragma once

#include "console/console.h"
#include "console/frontend.h"
#include "console/key_queue.h"
#include "console/program_view.h"
#include "console/screen.h"

namespace gaikaku {

class ScreenConsole final : public Console {
 public:
  // `view` is what the front end is shown at every wait; it outlives the console.
  ScreenConsole(Frontend& frontend, const ProgramView& view) : frontend_(frontend), view_(view) {}

  void SetColor(int text) override;
  void SetColor(int text, int background, int border, int plane) override;
  void ClearScreen() override;
  void Locate(int column, int row) override;
  void PrintText(std::string_view text) override;
  Key WaitKey() override;
  Key PollKey() override;
  void DrawPolyline(std::span<const Point> points, int color) override;
  void DrawLine(Point from, Point to, int color) override;
  void DrawCircle(Point centre, float radius, int color) override;
  void DrawSymbol(Point top_left, std::string_view text, int color) override;
  [[noreturn]] void EndProgram() override;

  const Screen& screen() const { return screen_; }
  KeyQueue& keys() { return keys_; }

 private:
  Frontend& frontend_;
  const ProgramView& view_;
  Screen screen_;
  KeyQueue keys_;
};

}  // namespace gaikaku
