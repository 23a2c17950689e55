// The program object's run, its history of keys, where StopRun's unwinding ends, and the view of
// the movable vertices.
#include "shell/program.h"

#include <algorithm>

#include "console/number_text.h"
#include "console/surface.h"
#include "console/utf8.h"

#include "lesson/edit_shape.h"
#include "shell/shell.h"
#include "shell/shell_texts.h"

namespace gaikaku {

namespace {

// Leaves the lesson routines to re-create another moment of the history.
struct Rewind {
  HistoryRequest request;
};

// The silent pass has read every key of the moment: the clears counted so far are all there are.
struct ReplayDone {};

}  // namespace

RunEnd RunOnConsole(Console& console, LessonState& state, LessonPhase& phase) {
  try {
    RunMenu(console, state, phase);
  } catch (const RunStopped& stop) {
    return stop.why;
  }
}

RunEnd RunOnConsole(Console& console, LessonState& state) {
  LessonPhase phase;
  return RunOnConsole(console, state, phase);
}

MovableVertices Program::Movable() const { return MovableIn(phase_, state_); }

// At the menu, each lesson's line where the screen shows it, chosen as its digit.
ChoiceLines Program::Choices() const {
  ChoiceLines lines;
  if (phase_.phase != Phase::Menu) return lines;
  for (std::size_t i = 0; i < kMenuLines.size(); ++i) {
    const int row = kMenuFirstRow + 2 * static_cast<int>(i);
    if (!screen().Shows(kMenuColumn, row, kMenuLines[i])) continue;
    int columns = 0;
    std::size_t pos = 0;
    while (pos < kMenuLines[i].size()) columns += ColumnsOf(DecodeUtf8(kMenuLines[i], pos));
    lines.items[lines.count++] = {.left = kMenuColumn * kCellWidth,
                                  .top = row * kCellHeight,
                                  .width = columns * kCellWidth,
                                  .height = kCellHeight,
                                  .key = Key{static_cast<char>('1' + i)}};
  }
  return lines;
}

MovableVertices MovableIn(const LessonPhase& phase, const LessonState& state) {
  if (phase.phase != Phase::EditingShape || phase.row == nullptr) return {};
  return MovableVerticesOf(state, *phase.row);
}

void Program::Restart(std::size_t drawFromClear) {
  state_ = {};
  phase_ = {};
  console_.Restart(drawFromClear);
  read_ = 0;
  lastWaitPhase_ = Phase::Menu;
  gatheringStart_.reset();
}

// The moment's keys run silently, drawing nothing, to count the clearings of the screen before
// its last picture; or how the program stopped on the way (keys that end it).
std::optional<RunEnd> Program::CountClears() {
  Restart(ScreenConsole::kNeverDraws);
  silent_ = true;
  try {
    RunMenu(console_, state_, phase_);
  } catch (const ReplayDone&) {
    silent_ = false;
    knownClears_ = console_.clears();
    return std::nullopt;
  } catch (const RunStopped& stop) {
    silent_ = false;
    return stop.why;
  }
}

std::optional<std::string> Program::StartAt(std::span<const Key> keys) {
  if (keys.size() > kHistoryCapacity) {
    return "too many keys: at most " + IntegerText(kHistoryCapacity);
  }
  std::copy(keys.begin(), keys.end(), history_.begin());
  size_ = position_ = keys.size();
  if (position_ == 0) return std::nullopt;
  // The keys must lead to a wait, not to the program's end; Run then draws without counting.
  if (const auto end = CountClears()) {
    size_ = position_ = 0;
    if (*end == RunEnd::LearnerEnded) return std::string(kStartEndsProgram);
    return std::string(kStartCannotRun);
  }
  return std::nullopt;
}

RunEnd Program::Run() {
  for (;;) {
    if (position_ > 0 && !knownClears_) {
      if (const auto end = CountClears()) return *end;
    }
    Restart(knownClears_.value_or(0));
    knownClears_.reset();
    try {
      RunMenu(console_, state_, phase_);
    } catch (const RunStopped& stop) {
      return stop.why;
    } catch (const Rewind& rewind) {
      Apply(rewind.request);
    }
  }
}

void Program::Apply(const HistoryRequest& request) {
  if (full_) return;
  const auto count = static_cast<std::size_t>(std::max(request.count, 1));
  switch (request.move) {
    case HistoryRequest::Move::Back:
      position_ -= std::min(position_, count);
      break;
    case HistoryRequest::Move::Forward:
      position_ = std::min(size_, position_ + count);
      break;
    case HistoryRequest::Move::ToShape:
      if (gatheringStart_ && *gatheringStart_ < position_) position_ = *gatheringStart_;
      break;
  }
}

// Which gathering began last, seen from the waits: the first wait in gathering after one in
// shape editing comes right after the "1" that ended it.
void Program::NoteWait() {
  if (phase_.phase == Phase::Gathering && lastWaitPhase_ == Phase::EditingShape) gatheringStart_ = read_;
  lastWaitPhase_ = phase_.phase;
}

std::optional<RunEnd> Program::WaitForKey(const ProgramView& view, KeyQueue& keys) {
  NoteWait();
  if (read_ < position_) {
    // Re-creating the moment: the history's next key, read as the learner's was.
    if (keys.empty()) keys.Push(history_[read_]);
    ++read_;
    return std::nullopt;
  }
  if (silent_) throw ReplayDone{};
  for (;;) {
    if (const auto end = frontend_.WaitForKey(view, keys)) return end;
    if (!keys.empty()) break;
    if (const auto request = frontend_.TakeHistoryRequest()) {
      if (!full_) throw Rewind{*request};
    }
  }
  // The key this wait reads: a new one after going back drops the keys that were undone.
  // Past the history's room the run goes on unrecorded, and no step through it is taken.
  if (!full_ && read_ < kHistoryCapacity) {
    history_[read_] = keys.Front();
    size_ = position_ = read_ + 1;
  } else {
    full_ = true;
  }
  ++read_;
  return std::nullopt;
}

std::optional<RunEnd> Program::CollectKeys(KeyQueue& keys) {
  // While a moment is re-created no key was typed ahead: the history holds only keys read.
  if (read_ < position_ || silent_) return std::nullopt;
  return frontend_.CollectKeys(keys);
}

}  // namespace gaikaku
