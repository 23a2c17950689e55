// The program object: the one lesson state and the console, run from the menu until it stops,
// with the history of its keys to go back and forth through.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <string>

#include "console/console.h"
#include "console/frontend.h"
#include "console/key.h"
#include "console/program_view.h"
#include "console/run_end.h"
#include "console/screen_console.h"
#include "lesson/lesson_state.h"
#include "shell/phase.h"

namespace gaikaku {

// Every host (desktop window, browser page, replay tool, fuzzer, benchmarks, tests) builds the
// program through this object: it owns the zero-filled LessonState and the screen console on the
// host's front end, runs RunMenu and tells how the run stopped. It holds the whole screen model
// (some 300 KB) and the history: make it on the heap. One run per object.
//
// The history is the keys the program read at its waits, in order: a run is a pure function of
// them, so any earlier moment is re-created exactly by running the program again over a prefix
// of them, silently (nothing drawn until the last ClearScreen of the prefix).
class Program final : public ProgramView, private Frontend {
 public:
  // Keys the history holds at most (some hours of a held key); past them the history stops and
  // the steps through it are ignored.
  static constexpr std::size_t kHistoryCapacity = std::size_t{1} << 17;

  explicit Program(Frontend& frontend) : frontend_(frontend), console_(*this, *this) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the run at the moment these keys lead to (a prepared moment: a link, --keys): they
  // are the history, and the first wait shows where they end. An error text when they cannot
  // make a moment: more than the history holds, or keys that end the program.
  std::optional<std::string> StartAt(std::span<const Key> keys);
  static constexpr std::string_view kStartEndsProgram = "the keys end the program (\"1\" at the end prompt)";
  static constexpr std::string_view kStartCannotRun = "the keys cannot be run";

  // From the menu (or the moment StartAt set) until the learner ends the program or the front
  // end stops the run.
  RunEnd Run();

  const LessonState& state() const { return state_; }
  // For tools that set a scene up directly (a benchmark's far-off vertex); front ends read the
  // program only through ProgramView.
  LessonState& state() { return state_; }
  const Screen& screen() const override { return console_.screen(); }
  // The vertices of the lesson whose shape is being edited, while EditShape is the routine
  // waiting; none at every other wait.
  MovableVertices Movable() const override;
  ChoiceLines Choices() const override;
  const LessonPhase& phase() const { return phase_; }

  // The keys that lead to the moment shown, and how many more the history holds beyond it.
  // Once the history is full they are its first kHistoryCapacity keys, and HistoryFull() says so.
  std::span<const Key> MomentKeys() const { return {history_.data(), position_}; }
  std::size_t KeysAhead() const { return size_ - position_; }
  bool HistoryFull() const { return full_; }

 private:
  // The console's front end: keys from the history while a moment is re-created, else from the
  // host's front end, each key read recorded.
  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override;
  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override;

  // One pass of RunMenu from a zero-filled state, replaying the history's first `position_`
  // keys; drawing from the `drawFromClear`-th ClearScreen on.
  void Restart(std::size_t drawFromClear);
  std::optional<RunEnd> CountClears();
  void Apply(const HistoryRequest& request);
  void NoteWait();

  Frontend& frontend_;
  LessonState state_{};
  LessonPhase phase_{};
  ScreenConsole console_;

  std::array<Key, kHistoryCapacity> history_{};
  std::size_t size_ = 0;      // keys the history holds
  std::size_t position_ = 0;  // keys of it that lead to the moment shown
  std::size_t read_ = 0;      // keys read in this pass
  bool full_ = false;         // a key came that the history had no room for
  bool silent_ = false;       // counting clears only: the pass that ends where the replay does
  std::optional<std::size_t> knownClears_;  // the clears of the moment at position_, when counted
  Phase lastWaitPhase_ = Phase::Menu;
  std::optional<std::size_t> gatheringStart_;  // keys read when the last gathering began
};

// RunMenu on a console of the caller's own (the tests' recording console), over the caller's
// state and phase, until a StopRun from the console; returns its reason.
RunEnd RunOnConsole(Console& console, LessonState& state, LessonPhase& phase);
RunEnd RunOnConsole(Console& console, LessonState& state);

// The vertices a drag may move in this phase over this state: those of the lesson whose shape
// is being edited, or none.
MovableVertices MovableIn(const LessonPhase& phase, const LessonState& state);

}  // namespace gaikaku
