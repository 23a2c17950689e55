// The replay's front end: the window session's waits, and a PNG of the screen at every wait
// when asked (the platform that hands the script's items is replay_platform.cpp).
#include "replay/replay_frontend.h"

#include <cstdio>

#include "replay/image_files.h"

namespace gaikaku {

ReplayFrontend::ReplayFrontend(KeyScript script, std::optional<std::filesystem::path> frames_dir,
                               PictureColours colours)
    : platform_(std::move(script)), session_(platform_), frontend_(session_, platform_),
      frames_dir_(std::move(frames_dir)), colours_(colours) {
  session_.Resize({.output = {kSurfaceWidth, kSurfaceHeight}});
}

std::optional<RunEnd> ReplayFrontend::WaitForKey(const ProgramView& view, KeyQueue& keys) {
  ++waits_;
  if (frames_dir_) {
    char name[32];
    std::snprintf(name, sizeof name, "%04zu.png", waits_);
    Frame frame;
    view.screen().Compose(frame);
    WritePng(*frames_dir_ / name, frame, view.screen().dots(), colours_);
  }
  return frontend_.WaitForKey(view, keys);
}

std::optional<RunEnd> ReplayFrontend::CollectKeys(KeyQueue& keys) { return frontend_.CollectKeys(keys); }

}  // namespace gaikaku
