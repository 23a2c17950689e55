// A window's account of itself for the window tests: a line per frame presented (at what size,
// and how long showing it took),
// per key-down taken (a repeat or not), per message, status strip and cursor shown, with the
// session's clock, into the file the environment's GAIKAKU_WINDOW_REPORT names; nothing without it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/surface.h"
#include "window/window_session.h"

namespace gaikaku {

// The cursor's name in a report.
inline std::string_view CursorName(Cursor cursor) {
  switch (cursor) {
    case Cursor::Arrow: return "arrow";
    case Cursor::Grab: return "grab";
    case Cursor::Grabbing: return "grabbing";
  }
  return "arrow";
}

class WindowReport {
 public:
  WindowReport() = default;
  // Takes the file (open for appending, or null for no report) and closes it at the end.
  explicit WindowReport(std::FILE* file) : file_(file) {}
  WindowReport(const WindowReport&) = delete;
  WindowReport& operator=(const WindowReport&) = delete;
  ~WindowReport() {
    if (file_ != nullptr) std::fclose(file_);
  }

  // "frame N WxH": the Nth picture shown, in an area of that many device pixels.
  void Frame(Size area) {
    ++frames_;
    Line("frame " + std::to_string(frames_) + " " + std::to_string(area.width) + "x" +
         std::to_string(area.height));
  }
  // "present US": how long the window took to show the last frame, in microseconds.
  void Present(std::uint64_t us) { Line("present " + std::to_string(us)); }
  // "key MS press|repeat": a key-down of the keyboard, as the platform read it.
  void Key(std::uint64_t ms, bool repeat) {
    Line("key " + std::to_string(ms) + (repeat ? " repeat" : " press"));
  }
  // "cursor arrow|grab|grabbing": the cursor the window shows over the picture.
  void Cursor(std::string_view name) { Line("cursor " + std::string(name)); }
  // "status MS TEXT": a message shown (TEXT empty: the plain title back).
  void Status(std::uint64_t ms, std::string_view text) {
    Line("status " + std::to_string(ms) + " " + std::string(text));
  }
  // "strip MS shown|gone": the status strip over the picture, as just sent to the screen.
  void Strip(std::uint64_t ms, bool shown) {
    Line("strip " + std::to_string(ms) + (shown ? " shown" : " gone"));
  }

 private:
  void Line(const std::string& line) {
    if (file_ == nullptr) return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);  // whole lines, read while the program runs
  }

  std::FILE* file_ = nullptr;
  std::uint64_t frames_ = 0;
};

}  // namespace gaikaku
