// The console the lessons run on: the screen model, the key queue, and a front end.
#pragma once

#include <cstddef>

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

  // A fresh start for a new run over the same console: a blank screen, the cursor and colour
  // as at start, no keys. Texts and drawing then reach the screen only from the `clear`-th
  // ClearScreen on (0: at once), so that a run re-created from its keys draws only the picture
  // it ends on.
  void Restart(std::size_t drawFromClear = 0);
  static constexpr std::size_t kNeverDraws = static_cast<std::size_t>(-1);
  // How many times the screen was cleared since the restart.
  std::size_t clears() const { return clears_; }

 private:
  Frontend& frontend_;
  const ProgramView& view_;
  bool drawing() const { return clears_ >= drawFromClear_; }

  Screen screen_;
  KeyQueue keys_;
  std::size_t clears_ = 0;
  std::size_t drawFromClear_ = 0;
};

}  // namespace gaikaku
