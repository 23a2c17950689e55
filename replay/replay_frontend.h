// The headless front end: keys come from a script, frames go to files, nothing is shown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/frontend.h"
#include "replay/key_script.h"

namespace gaikaku {

// Thrown to leave the program: at a wait once the script is used up, or at EndProgram.
struct RunStopped {
  bool ended;  // true when EndProgram ran
};

class ReplayFrontend final : public Frontend {
 public:
  explicit ReplayFrontend(KeyScript script, std::optional<std::filesystem::path> frames_dir = {})
      : script_(std::move(script)), frames_dir_(std::move(frames_dir)) {}

  // Each script item is delivered whole when the program waits with an empty queue.
  void WaitForKey(const Screen& screen, KeyQueue& keys) override;
  // Keys arrive only at waits, as a learner typing slowly: nothing to collect.
  void CollectKeys(KeyQueue& keys) override;
  [[noreturn]] void EndProgram(const Screen& screen) override;

  std::size_t waits() const { return waits_; }

 private:
  KeyScript script_;
  std::size_t next_group_ = 0;
  std::size_t waits_ = 0;
  std::optional<std::filesystem::path> frames_dir_;
};

}  // namespace gaikaku
