// What each front end (desktop window, browser page, headless replay) gives the console.
#pragma once

#include "console/key_queue.h"
#include "console/screen.h"

namespace gaikaku {

class Frontend {
 public:
  virtual ~Frontend() = default;

  // The program waits for a key: show the screen, then return once `keys` holds at least one
  // key. Called at every wait, also when a key is already pending.
  virtual void WaitForKey(const Screen& screen, KeyQueue& keys) = 0;

  // Moves the keys typed so far into `keys`, without waiting.
  virtual void CollectKeys(KeyQueue& keys) = 0;

  // The program has ended (the learner chose to stop). Never returns.
  [[noreturn]] virtual void EndProgram(const Screen& screen) = 0;
};

}  // namespace gaikaku
