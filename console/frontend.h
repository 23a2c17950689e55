// What each front end (desktop window, browser page, headless replay) gives the console.
#pragma once

#include <optional>

#include "console/key_queue.h"
#include "console/program_view.h"
#include "console/run_end.h"

namespace gaikaku {

// A step through the run's history, asked for at a wait (the windows' Ctrl+Z, Ctrl+Y and
// Ctrl+Home, the page's buttons, the replay's {back} {forward} {shape}): never a lesson key.
struct HistoryRequest {
  enum class Move {
    Back,     // `count` keys back
    Forward,  // `count` keys forward again
    ToShape,  // back to the start of the last gathering, right after the "1" that ended editing
  };
  Move move = Move::Back;
  int count = 1;
  friend bool operator==(const HistoryRequest&, const HistoryRequest&) = default;
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // The program waits for a key: show `view.screen()`, then return once `keys` holds at least
  // one key, or with none when a step through the history is asked for (TakeHistoryRequest
  // then gives it). Called at every wait, also when a key is already pending. A front end that
  // must stop the run instead (window closed, input used up) returns the reason.
  [[nodiscard]] virtual std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) = 0;

  // Moves the keys typed so far into `keys`, without waiting; or returns a reason to stop.
  [[nodiscard]] virtual std::optional<RunEnd> CollectKeys(KeyQueue& keys) = 0;

  // The step through the history that ended the last wait without a key, if any.
  virtual std::optional<HistoryRequest> TakeHistoryRequest() { return std::nullopt; }
};

}  // namespace gaikaku
