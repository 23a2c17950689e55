// Delivers a key script to the program, one item per wait, and saves a frame at every wait.
#include "replay/replay_frontend.h"

#include <cstdio>

#include "replay/image_files.h"

namespace gaikaku {

std::optional<RunEnd> ReplayFrontend::WaitForKey(const ProgramView& view, KeyQueue& keys) {
  ++waits_;
  if (frames_dir_) {
    char name[32];
    std::snprintf(name, sizeof name, "%04zu.png", waits_);
    Frame frame;
    view.screen().Compose(frame);
    WritePng(*frames_dir_ / name, frame, colours_);
  }
  while (keys.empty()) {
    if (next_group_ == script_.groups.size()) return RunEnd::InputUsedUp;
    for (Key key : script_.groups[next_group_]) keys.Push(key);
    ++next_group_;
  }
  return std::nullopt;
}

std::optional<RunEnd> ReplayFrontend::CollectKeys(KeyQueue& /*keys*/) { return std::nullopt; }

}  // namespace gaikaku
