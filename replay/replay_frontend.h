// The headless front end: events come from a script through the window session, frames go to
// files, nothing is shown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "console/frontend.h"
#include "console/key_script.h"
#include "window/headless_platform.h"
#include "window/window_session.h"
#include "console/paper_palette.h"

namespace gaikaku {

// The replay's window: 640 x 400 device pixels, one window pixel a picture pixel (until the
// script's {size} says otherwise). At every wait whose program queue is empty it hands the
// session the script's next group, and more groups while the wait gets no key from them; once
// the script is used up, the run stops at a wait that has nothing more to give. Events arrive
// only at waits, as from a learner acting slowly: none while the program draws. Of the rest it
// keeps only the cursor.
class ReplayPlatform final : public HeadlessPlatform {
 public:
  explicit ReplayPlatform(KeyScript script)
      : HeadlessPlatform("the replay tool saves no pictures this way"), script_(std::move(script)) {}

  std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                   std::optional<std::uint64_t> deadline) override;
  void ShowCursor(Cursor cursor) override { cursor_ = cursor; }

  Cursor cursor() const { return cursor_; }

 private:
  KeyScript script_;
  std::size_t next_ = 0;
  Cursor cursor_ = Cursor::Arrow;
};

// The replay's front end: the session's, and a PNG of the screen at every wait when asked.
class ReplayFrontend final : public Frontend {
 public:
  // With `frames_dir`, a PNG of the screen at every wait, in `colours`.
  explicit ReplayFrontend(KeyScript script, std::optional<std::filesystem::path> frames_dir = {},
                          PictureColours colours = PictureColours::Screen);

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override;
  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override;
  std::optional<HistoryRequest> TakeHistoryRequest() override { return frontend_.TakeHistoryRequest(); }

  std::size_t waits() const { return waits_; }
  const WindowSession& session() const { return session_; }

 private:
  ReplayPlatform platform_;
  WindowSession session_;
  SessionFrontend frontend_;
  std::size_t waits_ = 0;
  std::optional<std::filesystem::path> frames_dir_;
  PictureColours colours_ = PictureColours::Screen;
};

// Hands one script item to the session, as a window hands it an event.
void HandItem(WindowSession& session, const ScriptItem& item);

}  // namespace gaikaku
