// The window session: every rule a window follows, written once for the desktop, Windows, the
// page and the replay tool. A platform hands it its events and carries out what it asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/drawn_dots.h"
#include "console/frontend.h"
#include "console/key.h"
#include "console/key_queue.h"
#include "console/paper_palette.h"
#include "console/program_view.h"
#include "console/run_end.h"
#include "console/surface.h"
#include "window/key_press.h"
#include "window/placement.h"
#include "window/vertex_drag.h"

namespace gaikaku {

class WindowSession;

// What the pointer over the picture would do: nothing, grab a vertex, or it is dragging one.
enum class Cursor { Arrow, Grab, Grabbing };

// How a picture is saved: as on the screen, or on a white ground for paper.
using Rendering = PictureColours;

// A pointer event as the platform saw it. `x`, `y`: the window pixel under the pointer, in the
// platform's pointer units (fractions allowed), from the corner of the picture's area.
struct PointerEvent {
  float x = 0;
  float y = 0;
  // The pointer that drags: the main mouse button, the first finger, a pen's tip. Another
  // button or finger neither starts a drag nor disturbs one.
  bool primary = true;
  bool mouse = true;  // a mouse, which stays over the window and shows a cursor; else touch or pen
};

// The result of creating a new file for a saved picture.
struct NewFile {
  enum class Result { Written, NameTaken, Failed };
  Result result = Result::Failed;
  std::string where;  // Written: where it went, for the learner; Failed: why not
};

// The longest a platform sleeps for in one go when a deadline is far off (some twelve days:
// within every platform's timeout type).
inline constexpr std::uint32_t kLongestSleepMs = 1U << 30;

// Milliseconds from `now` until `deadline` (NowMs's clock), for a platform's sleep: 0 once it has
// passed, at most kLongestSleepMs; none (sleep for ever) without a deadline.
std::optional<std::uint32_t> MsUntilDeadline(std::optional<std::uint64_t> deadline, std::uint64_t now);

// What the session asks of the platform. Every call comes from inside a session call.
class WindowPlatform {
 public:
  // Waits for events and hands them to the session (its KeyDown, Pointer..., Resize, ...),
  // then returns: at once when `block` is false; else once at least one event came, or when
  // the clock passes `deadline` (NowMs's clock; none: no limit). Or returns why the run stops.
  virtual std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                           std::optional<std::uint64_t> deadline) = 0;
  // The events that came while the program was busy drawing, handed over without waiting.
  virtual std::optional<RunEnd> TakeEventsWhileBusy(WindowSession& session) = 0;

  // Shows `frame` placed by `layout` in the picture's area (black around it).
  virtual void Present(const Frame& frame, const PictureLayout& layout) = 0;
  virtual void ShowCursor(Cursor cursor) = 0;
  // A short message for the learner (the window's title, the page's status line); the empty
  // text puts the plain title back.
  virtual void ShowStatus(std::string_view text) = 0;
  virtual void ToggleFullscreen() = 0;
  // Creates the file `name` anew in the place saved pictures go and writes `bytes` into it,
  // never over an existing file (NameTaken then), leaving no partial file on failure.
  virtual NewFile WriteNewFile(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
  virtual std::uint64_t NowMs() = 0;  // a steady clock, in milliseconds
  virtual std::tm LocalTime() = 0;    // the wall clock, for a saved picture's name

 protected:
  ~WindowPlatform() = default;
};

// gaikaku-YYYY-MM-DD-hhmmss.png for the first try, then -2, -3, ... before the extension; the
// picture for paper says so after the time: gaikaku-YYYY-MM-DD-hhmmss-白地.png, -白地-2.png, ...
std::string PictureFileName(const std::tm& localTime, int attempt, PictureColours colours = PictureColours::Screen);

class WindowSession {
 public:
  static constexpr float kGrabRadius = 24;           // logical pixels: a fingertip
  static constexpr int kSavedScale = 2;              // a saved picture is 1280 x 800
  static constexpr int kSaveAttempts = 100;          // names tried in one second
  static constexpr std::uint64_t kStatusMs = 4000;   // how long a save's message stays

  explicit WindowSession(WindowPlatform& platform);
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;
  ~WindowSession();

  // ---- events, from the platform ----

  // Pointers: the primary one drags a movable vertex; pressed and released on a line the
  // program offers as a choice (a menu's line), not moved off it between, it types that line's
  // key. The log keeps the pointer's events alone, which replay to the same key.

  // A key-down of the physical keyboard: a lesson key, fullscreen, or a save.
  void KeyDown(const KeyDown& down);
  // A lesson key from an on-screen key or a key script; `repeat` when it repeats a held one.
  void TypeKey(Key key, bool repeat = false);
  void PointerDown(const PointerEvent& event);
  void PointerMove(const PointerEvent& event);
  void PointerUp(const PointerEvent& event);
  // The pointer was taken away (the system took the gesture, the window lost the focus): the
  // drag stops where its vertex is.
  void PointerCancel();
  // The mouse left the picture's area.
  void PointerLeave();
  // The picture's area changed size or density; also the first geometry. Shows the picture anew.
  void Resize(const WindowGeometry& geometry);
  // A save asked for by a button.
  void SavePicture(Rendering rendering);
  // A step through the run's history (a button, a key script's {back}): taken at the next wait.
  void StepHistory(HistoryRequest::Move move);
  // Time has passed: a message whose time is up goes.
  void Tick();
  // The program has ended (the page keeps its last picture): keys and drags do nothing more.
  void ProgramEnded();

  // ---- what the platform reads ----

  const Frame& frame() const { return *frame_; }  // the picture last shown
  const DrawnDots& dots() const { return dots_; }  // its angle dots, for the paper picture
  const PictureLayout& layout() const { return layout_; }
  const WindowGeometry& geometry() const { return geometry_; }
  Cursor cursor() const { return cursor_; }
  // The status told now, in the title and on the strip over the picture (empty: none): a save's
  // message, from the save until its kStatusMs are up. What a page shows as its status.
  const std::string& status() const { return status_; }
  // When the platform must wake the session (Tick) even without an event.
  std::optional<std::uint64_t> Deadline() const;

  // ---- the program's side, through SessionFrontend ----

  // The program waits: shows its screen when it changed, and what a pointer may drag there.
  void AtWait(const ProgramView& view);
  // The keys typed so far, into the program's queue.
  void HandTypedKeys(KeyQueue& keys);
  // The next step of the drag in progress, or the empty key; one per wait.
  Key NextDragStep();
  bool HistoryRequested() const { return history_.has_value(); }
  // A drag is under way (its vertex may have arrived, the pointer may be up).
  bool Dragging() const { return drag_.has_value(); }
  // The step asked for; keys typed after it are handed over after it. A drag ends with it.
  std::optional<HistoryRequest> TakeHistoryRequest();

  // Every event the session takes, in the replay tool's key-script notation, one wait's events
  // as a group: replayed, the log gives the same run. Off unless asked for.
  void KeepLog(bool on) { logging_ = on; }
  std::string log() const;
  void LogWaitStarts();

 private:
  void Deliver(Key key, bool repeat);
  void Push(Key key);
  const ChoiceLine* ChoiceAt(Point at) const;
  void Save(Rendering rendering);
  void UpdateCursor();
  void EndDragIfDone();
  void EndReleasedDragIfArrived();
  Point OnPicture(const PointerEvent& event) const;
  float GrabRadius() const;
  void Log(std::string_view item);
  void LogPointer(std::string_view what, const PointerEvent& event);
  std::string Segment() const;

  WindowPlatform& platform_;
  std::unique_ptr<Frame> frame_;    // the picture on show
  std::unique_ptr<Frame> scratch_;  // the next one, composed to compare
  DrawnDots dots_;                  // the angle dots of the picture on show
  bool shown_ = false;              // whether anything was presented yet
  WindowGeometry geometry_;
  PictureLayout layout_;
  KeyQueue typed_;
  std::optional<HistoryRequest> history_;  // asked for, not yet taken
  KeyQueue typedAfterHistory_;              // keys typed after it
  MovableVertices movable_;  // as at the last wait: what the learner sees
  ChoiceLines choices_;      // the lines a tap chooses, as at the last wait
  std::optional<ChoiceLine> tapped_;  // the line the primary pointer went down on, while it stays
  std::optional<VertexDrag> drag_;
  bool dragReleased_ = false;  // let go: the drag ends once its vertex has arrived
  std::optional<Point> mouse_;  // where the mouse rests over the area, picture pixels
  Cursor cursor_ = Cursor::Arrow;
  std::string status_;
  std::optional<std::uint64_t> statusUntil_;
  bool ended_ = false;
  bool logging_ = false;
  std::string log_;
  std::string segment_;  // this wait's events, in notation
  std::size_t segmentItems_ = 0;
  std::size_t waitsLogged_ = 0;
};

// The program's front end on a window session: waits and key collection by the session's
// rules, events from the platform.
class SessionFrontend final : public Frontend {
 public:
  SessionFrontend(WindowSession& session, WindowPlatform& platform)
      : session_(session), platform_(platform) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override;
  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override;
  std::optional<HistoryRequest> TakeHistoryRequest() override { return session_.TakeHistoryRequest(); }

 private:
  WindowSession& session_;
  WindowPlatform& platform_;
};

}  // namespace gaikaku
