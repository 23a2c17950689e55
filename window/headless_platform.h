// A window platform with nothing to show: the base of the runs that only drive the session
// (the class's thumbnails, the fuzzer, the replay tool).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "window/window_session.h"

namespace gaikaku {

// No picture, no cursor, no status, no fullscreen, no events while the program draws, no files
// (a save fails, saying `noFiles`), and a clock that stays at 0 (and a wall clock at its zero).
// A run's own platform gives the events (TakeEvents) and overrides whatever else it keeps.
class HeadlessPlatform : public WindowPlatform {
 public:
  explicit HeadlessPlatform(std::string noFiles) : noFiles_(std::move(noFiles)) {}

  std::optional<RunEnd> TakeEventsWhileBusy(WindowSession& /*session*/) override { return std::nullopt; }
  void Present(const Frame& /*frame*/, const PictureLayout& /*layout*/) override {}
  void ShowCursor(Cursor /*cursor*/) override {}
  void ShowStatus(std::string_view /*text*/) override {}
  void ToggleFullscreen() override {}
  NewFile WriteNewFile(std::string_view /*name*/, std::span<const std::uint8_t> /*bytes*/) override {
    return {NewFile::Result::Failed, noFiles_};
  }
  std::uint64_t NowMs() override { return 0; }
  std::tm LocalTime() override { return {}; }

 protected:
  ~HeadlessPlatform() = default;

 private:
  std::string noFiles_;
};

}  // namespace gaikaku
