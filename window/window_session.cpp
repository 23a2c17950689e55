// The window session's rules: keys, drags, the cursor, saving, placement and what is shown.
#include "window/window_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "console/key_script.h"
#include "console/number_text.h"
#include "console/paper_marks.h"
#include "console/paper_palette.h"

namespace gaikaku {

namespace {

// `value` in at least `width` digits, zeros in front.
std::string Digits(int value, std::size_t width) {
  const std::string text = IntegerText(value);
  return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
}

}  // namespace

// Written out by hand: strftime would bring the page a C library's date code of its own.
std::string PictureFileName(const std::tm& localTime, int attempt, PictureColours colours) {
  std::string name = "gaikaku-" + Digits(localTime.tm_year + 1900, 4) + "-" +
                     Digits(localTime.tm_mon + 1, 2) + "-" + Digits(localTime.tm_mday, 2) + "-" +
                     Digits(localTime.tm_hour, 2) + Digits(localTime.tm_min, 2) +
                     Digits(localTime.tm_sec, 2);
  if (colours == PictureColours::Paper) name += "-白地";
  if (attempt > 1) name += "-" + IntegerText(attempt);
  return name + ".png";
}

WindowSession::WindowSession(WindowPlatform& platform)
    : platform_(platform), frame_(std::make_unique<Frame>()), scratch_(std::make_unique<Frame>()) {}

WindowSession::~WindowSession() = default;

// ---- keys ----

void WindowSession::KeyDown(const gaikaku::KeyDown& down) {
  const KeyAction action = ActOnKeyDown(down);
  switch (action.kind) {
    case KeyAction::Kind::Deliver:
      Deliver(action.key, false);  // ActOnKeyDown has already weighed the repeat
      break;
    case KeyAction::Kind::ToggleFullscreen:
      platform_.ToggleFullscreen();
      break;
    case KeyAction::Kind::SavePicture:
      Save(Rendering::Screen);
      break;
    case KeyAction::Kind::SavePaperPicture:
      Save(Rendering::Paper);
      break;
    case KeyAction::Kind::Back:
      StepHistory(HistoryRequest::Move::Back);
      break;
    case KeyAction::Kind::Forward:
      StepHistory(HistoryRequest::Move::Forward);
      break;
    case KeyAction::Kind::BackToShape:
      StepHistory(HistoryRequest::Move::ToShape);
      break;
    case KeyAction::Kind::None:
      break;
  }
}

void WindowSession::TypeKey(Key key, bool repeat) { Deliver(key, repeat); }

void WindowSession::Deliver(Key key, bool repeat) {
  if (ended_ || key.empty()) return;
  if (repeat && !RepeatsWhenHeld(key)) return;
  Log(KeyInScriptNotation(key));
  Push(key);
}

void WindowSession::Push(Key key) { (history_ ? typedAfterHistory_ : typed_).Push(key); }

const ChoiceLine* WindowSession::ChoiceAt(Point at) const {
  for (const ChoiceLine& line : choices_) {
    if (line.Holds(at)) return &line;
  }
  return nullptr;
}

void WindowSession::StepHistory(HistoryRequest::Move move) {
  if (ended_) return;
  using Move = HistoryRequest::Move;
  Log(move == Move::Back ? "{back}" : move == Move::Forward ? "{forward}" : "{shape}");
  if (history_ && history_->move == move && move != Move::ToShape) {
    ++history_->count;  // a held key's steps, taken together
  } else {
    history_ = HistoryRequest{move, 1};  // a different step while one waits: the newest counts
  }
}

std::optional<HistoryRequest> WindowSession::TakeHistoryRequest() {
  std::optional<HistoryRequest> request = history_;
  history_.reset();
  while (!typedAfterHistory_.empty()) typed_.Push(typedAfterHistory_.Pop());
  if (request) {
    drag_.reset();  // the moment it belonged to is gone
    UpdateCursor();
  }
  return request;
}

void WindowSession::HandTypedKeys(KeyQueue& keys) {
  while (!typed_.empty()) keys.Push(typed_.Pop());
}

// ---- pointers ----

Point WindowSession::OnPicture(const PointerEvent& event) const {
  return PointerOnPicture(event.x, event.y, geometry_, layout_);
}

float WindowSession::GrabRadius() const {
  return LogicalLengthOnPicture(kGrabRadius, geometry_, layout_);
}

void WindowSession::PointerDown(const PointerEvent& event) {
  LogPointer("press", event);
  if (!event.primary || ended_) return;
  if (event.mouse) mouse_ = OnPicture(event);
  if (drag_) return;  // one drag at a time
  drag_ = VertexDrag::Start(movable_, OnPicture(event), GrabRadius());
  dragReleased_ = false;
  tapped_.reset();
  if (!drag_) {
    if (const ChoiceLine* line = ChoiceAt(OnPicture(event))) tapped_ = *line;
  }
  UpdateCursor();
}

void WindowSession::PointerMove(const PointerEvent& event) {
  LogPointer("move", event);
  if (!event.primary || ended_) return;
  const Point at = OnPicture(event);
  if (event.mouse) mouse_ = at;
  if (drag_ && !dragReleased_) drag_->MoveTo(at);
  if (tapped_ && !tapped_->Holds(at)) tapped_.reset();  // dragged off the line: no choice
  UpdateCursor();
}

void WindowSession::PointerUp(const PointerEvent& event) {
  LogPointer("release", event);
  if (!event.primary || ended_) return;
  const Point at = OnPicture(event);
  if (event.mouse) mouse_ = at;
  if (drag_ && !dragReleased_) {
    // Let go: the vertex still goes where the pointer was, one step per wait.
    drag_->MoveTo(at);
    dragReleased_ = true;
    EndReleasedDragIfArrived();
  }
  // Still on the line it went down on, and the line still offered: its key, as typed.
  if (tapped_ && tapped_->Holds(at)) {
    const ChoiceLine* line = ChoiceAt(at);
    if (line != nullptr && line->key == tapped_->key) Push(line->key);
  }
  tapped_.reset();
  UpdateCursor();
}

void WindowSession::PointerCancel() {
  Log("{cancel}");
  drag_.reset();
  tapped_.reset();
  UpdateCursor();
}

void WindowSession::PointerLeave() {
  Log("{leave}");
  mouse_.reset();
  UpdateCursor();
}

Key WindowSession::NextDragStep() {
  if (!drag_) return Key{};
  const Key step = drag_->NextKey(movable_);
  if (step.empty()) EndDragIfDone();
  return step;
}

// A drag let go whose vertex has arrived ends at once (at its release, or at the next wait,
// before that wait's events): a key typed then must not find it still leading the vertex back.
// Else whether a window handed the key before or after the wait's look at the drag would
// decide where the vertex ends, and a log replayed would end elsewhere than the window did.
void WindowSession::EndReleasedDragIfArrived() {
  if (drag_ && dragReleased_ && drag_->NextKey(movable_).empty()) drag_.reset();
}

void WindowSession::EndDragIfDone() {
  if (drag_ && (dragReleased_ || movable_.empty())) {
    drag_.reset();
    UpdateCursor();
  }
}

// The hand over a vertex that a press would take, and all through a drag.
void WindowSession::UpdateCursor() {
  Cursor cursor = Cursor::Arrow;
  if (drag_ && !dragReleased_) {
    cursor = Cursor::Grabbing;
  } else if (mouse_ && !movable_.empty() && VertexDrag::Start(movable_, *mouse_, GrabRadius())) {
    cursor = Cursor::Grab;
  }
  if (cursor == cursor_) return;
  cursor_ = cursor;
  platform_.ShowCursor(cursor);
}

// ---- the window ----

void WindowSession::Resize(const WindowGeometry& geometry) {
  if (logging_) {
    ScriptItem item;
    item.kind = ScriptItem::Kind::Size;
    item.width = geometry.output.width;
    item.height = geometry.output.height;
    item.devicePerUnit = geometry.devicePerUnit;
    item.devicePerLogical = geometry.devicePerLogical;
    Log(ItemInScriptNotation(item));
  }
  geometry_ = geometry;
  layout_ = LayOutPicture(geometry.output);
  if (shown_) platform_.Present(*frame_, layout_);
  UpdateCursor();
}

void WindowSession::AtWait(const ProgramView& view) {
  view.screen().Compose(*scratch_);
  // A screen that has not changed is not shown again: a key that changes nothing costs nothing.
  if (!shown_ || std::memcmp(scratch_->data(), frame_->data(), frame_->size()) != 0) {
    std::swap(frame_, scratch_);
    shown_ = true;
    platform_.Present(*frame_, layout_);
  }
  dots_ = view.screen().dots();
  movable_ = view.Movable();
  choices_ = view.Choices();
  if (movable_.empty()) drag_.reset();  // drags belong to shape editing alone
  EndReleasedDragIfArrived();
  UpdateCursor();
}

void WindowSession::ProgramEnded() {
  ended_ = true;
  drag_.reset();
  movable_ = {};
  choices_ = {};
  tapped_.reset();
  while (!typed_.empty()) typed_.Pop();
  UpdateCursor();
}

// ---- saving the picture ----

void WindowSession::SavePicture(Rendering rendering) { Save(rendering); }

void WindowSession::Save(Rendering rendering) {
  NewFile file;
  try {
    const std::vector<std::uint8_t> png = EncodePicture(*frame_, dots_, kSavedScale, rendering);
    const std::tm local = platform_.LocalTime();
    for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
      file = platform_.WriteNewFile(PictureFileName(local, attempt, rendering), png);
      if (file.result != NewFile::Result::NameTaken) break;
    }
  } catch (const std::bad_alloc&) {
    // A picture that cannot be saved never ends the lesson.
    file = {NewFile::Result::Failed, "メモリが足りません"};
  }
  std::string text;
  const std::string_view what = rendering == Rendering::Paper ? "白地の画像" : "画像";
  switch (file.result) {
    case NewFile::Result::Written:
      text = std::string(what) + "を保存しました: " + file.where;
      break;
    case NewFile::Result::NameTaken:
      text = std::string(what) + "を保存できませんでした: この時刻の名前がすべて使われています";
      break;
    case NewFile::Result::Failed:
      text = std::string(what) + "を保存できませんでした: " + file.where;
      break;
  }
  status_ = std::move(text);
  platform_.ShowStatus(status_);
  statusUntil_ = platform_.NowMs() + kStatusMs;
}

std::optional<std::uint64_t> WindowSession::Deadline() const { return statusUntil_; }

void WindowSession::Tick() {
  if (statusUntil_ && platform_.NowMs() >= *statusUntil_) {
    statusUntil_.reset();
    status_.clear();
    platform_.ShowStatus(status_);
  }
}

// ---- the log ----

void WindowSession::Log(std::string_view item) {
  if (!logging_) return;
  segment_ += item;
  ++segmentItems_;
}

void WindowSession::LogPointer(std::string_view what, const PointerEvent& event) {
  if (!logging_) return;
  ScriptItem item;
  item.primary = event.primary;
  item.kind = what == "press"  ? ScriptItem::Kind::Press
              : what == "move" ? ScriptItem::Kind::Move
                               : ScriptItem::Kind::Release;
  item.x = event.x;
  item.y = event.y;
  Log(ItemInScriptNotation(item));
}

// One wait's events as one group; a single event needs no parentheses, and a wait that took
// none (a drag's next step) is an empty group.
std::string WindowSession::Segment() const {
  return segmentItems_ == 1 ? segment_ : "(" + segment_ + ")";
}

void WindowSession::LogWaitStarts() {
  if (!logging_) return;
  // What came before the first wait arrives at it, as the replay tool can only hand it there.
  if (waitsLogged_++ == 0) return;
  log_ += Segment();
  segment_.clear();
  segmentItems_ = 0;
}

std::string WindowSession::log() const {
  return segmentItems_ == 0 ? log_ : log_ + Segment();
}

// ---- the program's front end ----

std::optional<RunEnd> SessionFrontend::WaitForKey(const ProgramView& view, KeyQueue& keys) {
  session_.AtWait(view);
  if (!keys.empty()) return std::nullopt;  // a key typed ahead is read first
  session_.LogWaitStarts();
  if (const auto end = platform_.TakeEvents(session_, false, std::nullopt)) return end;
  for (;;) {
    session_.HandTypedKeys(keys);
    if (!keys.empty()) return std::nullopt;
    // A step through the history: the program re-creates that moment and waits again.
    if (session_.HistoryRequested()) return std::nullopt;
    // A drag gives one move key per wait: the lesson redraws after each and discards keys that
    // came meanwhile, so a second one would be lost.
    if (const Key step = session_.NextDragStep(); !step.empty()) {
      keys.Push(step);
      return std::nullopt;
    }
    if (const auto end = platform_.TakeEvents(session_, true, session_.Deadline())) return end;
    session_.Tick();
  }
}

std::optional<RunEnd> SessionFrontend::CollectKeys(KeyQueue& keys) {
  if (const auto end = platform_.TakeEventsWhileBusy(session_)) return end;
  session_.HandTypedKeys(keys);
  session_.Tick();
  return std::nullopt;
}

std::optional<std::uint32_t> MsUntilDeadline(std::optional<std::uint64_t> deadline, std::uint64_t now) {
  if (!deadline) return std::nullopt;
  if (*deadline <= now) return 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*deadline - now, kLongestSleepMs));
}

}  // namespace gaikaku
