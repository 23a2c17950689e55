// The headless front end: keys come from a script, frames go to files, nothing is shown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "console/frontend.h"
#include "console/key_script.h"
#include "console/paper_palette.h"

namespace gaikaku {

class ReplayFrontend final : public Frontend {
 public:
  // With `frames_dir`, a PNG of the screen at every wait, in `colours`.
  explicit ReplayFrontend(KeyScript script, std::optional<std::filesystem::path> frames_dir = {},
                          PictureColours colours = PictureColours::Screen)
      : script_(std::move(script)), frames_dir_(std::move(frames_dir)), colours_(colours) {}

  // Each script item is delivered whole when the program waits with an empty queue; once the
  // script is used up, the run stops at that wait.
  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override;
  // Keys arrive only at waits, as a learner typing slowly: nothing to collect.
  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override;

  std::size_t waits() const { return waits_; }

 private:
  KeyScript script_;
  std::size_t next_group_ = 0;
  std::size_t waits_ = 0;
  std::optional<std::filesystem::path> frames_dir_;
  PictureColours colours_;
};

}  // namespace gaikaku
