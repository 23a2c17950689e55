// What each front end (desktop window, browser page, headless replay) gives the console.
#pragma once

#include <optional>

#include "console/key_queue.h"
#include "console/program_view.h"
#include "console/run_end.h"

namespace gaikaku {

class Frontend {
 public:
  virtual ~Frontend() = default;

  // The program waits for a key: show `view.screen()`, then return once `keys` holds at least
  // one key. Called at every wait, also when a key is already pending. A front end that must
  // stop the run instead (window closed, input used up) returns the reason.
  [[nodiscard]] virtual std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) = 0;

  // Moves the keys typed so far into `keys`, without waiting; or returns a reason to stop.
  [[nodiscard]] virtual std::optional<RunEnd> CollectKeys(KeyQueue& keys) = 0;
};

}  // namespace gaikaku
