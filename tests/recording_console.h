// A Console for tests: records every call, plays scripted keys and mirrors the calls on a Screen.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/run_end.h"
#include "console/screen.h"
#include "lesson/lesson_state.h"

namespace gaikaku::testing {

enum class Op {
  SetColor,   // the one-value form
  SetColor4,  // the menu's four-value form
  ClearScreen,
  Locate,
  PrintText,
  WaitKey,
  PollKey,
  DrawPolyline,
  DrawLine,
  DrawCircle,
  DrawSymbol,
  EndProgram,
};

// One console call as the program made it.
struct Call {
  Op op{};
  std::vector<int> values;    // SetColor's values; Locate's column and row
  std::vector<Point> points;  // polyline points; a line's two ends; a circle's centre; a symbol's corner
  float radius = 0;           // DrawCircle
  int color = -1;             // drawing colour; for PrintText the text colour in force (-1: none set yet)
  std::string text;           // PrintText and DrawSymbol
  Key key;                    // what WaitKey or PollKey returned (empty when the script ran out)
  LessonState state{};        // the observed lesson state at the moment of the call

  bool IsDrawing() const {
    return op == Op::DrawPolyline || op == Op::DrawLine || op == Op::DrawCircle ||
           op == Op::DrawSymbol;
  }
};

// A point as "(x,y)" in the shortest texts of its floats: equal texts mean equal points.
std::string PointText(Point p);
// One line per call, e.g. "Locate 24 5", "PrintText[6] ...", "DrawCircle (80,185) r4 c5".
std::string Describe(const Call& call);
std::vector<std::string> Describe(const std::vector<Call>& calls);

// The keys of a script (console/key_script.h), in order, whatever their groups.
std::vector<Key> KeysOf(std::string_view script);

class RecordingConsole final : public Console {
 public:
  RecordingConsole();

  // Keys in script notation (console/key_script.h): each arrives when the program waits with
  // no key pending; keys inside "( … )" arrive together.
  void Type(std::string_view script);
  // Keys that become pending while the program draws: right after the `nth` drawing call
  // (1-based) that follows the `afterWaits`-th return of WaitKey (0: counted from the start).
  // PollKey sees them at once; a WaitKey takes them before any scripted key.
  void TypeWhileDrawing(std::string_view script, int afterWaits, int nth = 1);
  // Every later call carries a copy of this state as it stood at the moment of the call.
  void Observe(const LessonState& state) { observed_ = &state; }
  void ClearLog() { calls_.clear(); }

  const std::vector<Call>& calls() const { return calls_; }
  // The screen model with every call applied, for checks of what the learner sees.
  const Screen& screen() const { return *screen_; }
  int waits_returned() const { return waits_returned_; }

  // Calls split at the waits: [0] is everything before the first WaitKey, [i] what followed
  // the i-th WaitKey up to the next one. The WaitKey calls themselves are left out.
  std::vector<std::vector<Call>> Segments() const;
  std::vector<Call> Waits() const;
  std::vector<Call> Only(Op op) const;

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

 private:
  struct Arrival {
    int afterWaits;
    int nth;
    std::vector<Key> keys;
  };

  Call& Record(Op op);
  void AfterDrawing();

  std::unique_ptr<Screen> screen_;
  std::vector<Call> calls_;
  std::deque<std::vector<Key>> script_;
  std::vector<Arrival> arrivals_;
  std::deque<Key> pending_;
  const LessonState* observed_ = nullptr;
  int text_color_ = -1;
  int waits_returned_ = 0;
  int drawings_since_wait_ = 0;
};

// Runs the whole program from its start over `state`; tells how it stopped: InputUsedUp at a
// wait with no key left in the script, LearnerEnded at EndProgram.
RunEnd RunProgram(RecordingConsole& console, LessonState& state);

}  // namespace gaikaku::testing
