// libFuzzer target: arbitrary bytes become window events (keys, pointers anywhere, any picture
// size, steps through the history, physical key-downs) handed to the window session around the
// whole program, with its drag, history and key rules checked.
//
// Each input starts a fresh program on a fresh session. A first byte 0xF0-0xFF makes the run
// start at a prepared moment: the next byte is its count of keys, each key a byte after it (the
// fuzz key table), handed to Program::StartAt. At every wait that finds nothing to do, one
// command is read (the first byte, then its operands):
//
//   0x00-0x2F  a key (the fuzz key table)          0x90  the pointer is cancelled
//   0x30-0x33  1 to 4 steps back, at the next wait as many forward: the same moment again
//   0x34       back to the decided shape           0x35  one step back   0x36  one forward
//   0x37-0x3F  a physical key-down: place, character and flag bytes (alt, ctrl, shift, repeat)
//   0x40-0x5F  press at two floats (bit 0: not the primary pointer)
//   0x60-0x7F  move to two floats                  0x91  the mouse leaves
//   0x80-0x8F  release at two floats               0x92-0x9F  a new picture area: two 16-bit
//   0xA0-0xBF  press near a movable vertex (2 offset bytes)        sizes and a density byte
//   0xC0-0xFF  move by two signed bytes times 4
//
// Floats are raw bytes: not-a-number, infinities and far-off points come as they will. The
// checks: a drag ends after a bounded number of keys once events stop; a drag step never takes
// a vertex from the picture off it; only a finite pointer within the grab radius grabs; steps
// back and as many forward give the same moment (state, phase, picture, keys); a step back or
// to the shape leads to a moment whose keys begin the keys before it, a step forward to one whose
// keys they begin; a key-down's decision follows its rules (a held key of the window's own acts
// never, a held "1" never, a modifier never, a plain character is itself).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "shell/program.h"
#include "window/headless_platform.h"
#include "window/key_press.h"
#include "window/placement.h"
#include "window/window_session.h"

namespace gaikaku {
namespace {

constexpr std::array<Key, 16> kKeys = {
    Key{'1'}, Key{'2'}, Key{'3'}, Key{'4'}, Key{'6'}, Key{'8'}, Key{'9'}, Key{'x'},
    kKeyRight, kKeyLeft, kKeyUp, kKeyDown, Key{'1'}, Key{'2'}, Key{'4'}, Key{'6'},
};

// Steps a drag may still owe once events stop: across the picture and its reach, both ways.
constexpr int kMostDragSteps = (640 + 400 + 4 * 64) / 10 + 2;

bool OnPicture(Point p) { return p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 400; }

constexpr Key FuzzKey(std::uint8_t b) { return kKeys[b % kKeys.size()]; }

// Every field alike, bit for bit (a -0 is no 0); the bytes between fields are no field.
bool SameState(const LessonState& a, const LessonState& b) {
  for (const NamedField& f : kNumberFields) {
    if (std::memcmp(&(a.*f.field), &(b.*f.field), sizeof(float)) != 0) return false;
  }
  return a.A == b.A;
}

// A moment of the run as the learner sees it, to compare with the moment a step leads to.
struct Moment {
  LessonState state{};
  Phase phase = Phase::Menu;
  std::vector<Key> keys;
  std::size_t ahead = 0;
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();

  void Take(const Program& program, const WindowSession& session) {
    state = program.state();
    phase = program.phase().phase;
    keys.assign(program.MomentKeys().begin(), program.MomentKeys().end());
    ahead = program.KeysAhead();
    *frame = session.frame();
  }
  bool Same(const Moment& other) const {
    return SameState(state, other.state) && phase == other.phase &&
           keys == other.keys && ahead == other.ahead && *frame == *other.frame;
  }
};

bool Begins(const std::vector<Key>& prefix, const std::vector<Key>& keys) {
  return prefix.size() <= keys.size() && std::equal(prefix.begin(), prefix.end(), keys.begin());
}

// The rules of one key-down's decision, whatever the key.
void CheckDecision(const KeyDown& down, const KeyAction& action) {
  using Kind = KeyAction::Kind;
  const KeyAction again = ActOnKeyDown(down);
  if (again.kind != action.kind || again.key != action.key) __builtin_trap();  // one decision
  const bool once = action.kind == Kind::ToggleFullscreen || action.kind == Kind::SavePicture ||
                    action.kind == Kind::SavePaperPicture || action.kind == Kind::BackToShape;
  if (once && down.repeat) __builtin_trap();
  if (action.kind == Kind::Deliver) {
    if (action.key.empty() || (down.repeat && !RepeatsWhenHeld(action.key))) __builtin_trap();
  } else if (!action.key.empty()) {
    __builtin_trap();
  }
  const bool modifier = down.place == KeyDown::Place::Modifier || down.place == KeyDown::Place::Computer;
  if (modifier && action.kind != Kind::None) __builtin_trap();
  const auto c = static_cast<unsigned char>(down.character);
  if (down.place == KeyDown::Place::Character && !down.ctrl && !down.alt && c >= 0x20 && c <= 0x7e &&
      !(down.repeat && c == '1') && !(action.kind == Kind::Deliver && action.key == Key{down.character})) {
    __builtin_trap();
  }
}

// What the wait after a step checks: nothing; then the same steps forward; the same moment as
// before the steps; a moment whose keys begin, or are begun by, the keys before the step.
enum class Check { None, ThenForward, Same, Earlier, Later };

class FuzzPlatform final : public HeadlessPlatform {
 public:
  FuzzPlatform(const std::uint8_t* data, std::size_t size)
      : HeadlessPlatform("no files here"), data_(data), size_(size) {}

  MovableVertices movable;  // as at the last wait
  int fed = 0;              // events handed over so far
  const Program* program = nullptr;

  // The keys of a prepared moment at the input's start, if it has one.
  std::vector<Key> PreparedMoment() {
    if (size_ == 0 || data_[0] < 0xF0) return {};
    ++at_;
    std::vector<Key> keys(Byte());
    for (Key& key : keys) key = FuzzKey(Byte());
    return keys;
  }

  std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                   std::optional<std::uint64_t> /*deadline*/) override {
    if (!block) return std::nullopt;  // events come only while a wait has nothing to do
    // The moment a step led to, checked before anything else happens.
    if (check_ != Check::None) {
      Moment now;
      now.Take(*program, session);
      if (check_ == Check::ThenForward) {
        if (!Begins(now.keys, before_.keys)) __builtin_trap();
        for (int i = 0; i < steps_; ++i) session.StepHistory(HistoryRequest::Move::Forward);
        check_ = Check::Same;
        ++fed;
        return std::nullopt;
      }
      if (check_ == Check::Same && !now.Same(before_)) __builtin_trap();
      if (check_ == Check::Earlier && !Begins(now.keys, before_.keys)) __builtin_trap();
      if (check_ == Check::Later && !Begins(before_.keys, now.keys)) __builtin_trap();
      check_ = Check::None;
    }
    if (at_ >= size_) return RunEnd::InputUsedUp;
    Feed(session);
    ++fed;
    return std::nullopt;
  }

 private:
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  float Float() {
    std::array<std::uint8_t, 4> bytes{Byte(), Byte(), Byte(), Byte()};
    float value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }

  // A press as the session will weigh it; a grab is allowed only on what this says.
  void CheckGrab(WindowSession& session, const PointerEvent& press) {
    const bool wasDragging = session.cursor() == Cursor::Grabbing;
    session.PointerDown(press);
    if (wasDragging || session.cursor() != Cursor::Grabbing) return;
    const Point p = PointerOnPicture(press.x, press.y, session.geometry(), session.layout());
    const float radius = LogicalLengthOnPicture(WindowSession::kGrabRadius, session.geometry(), session.layout());
    if (!press.primary || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(radius)) __builtin_trap();
    bool near = false;
    for (const MovableVertex& v : movable) {
      const bool onLetter = p.x >= v.letter.x && p.x < v.letter.x + 16 && p.y >= v.letter.y && p.y < v.letter.y + 16;
      near = near || onLetter || std::hypot(v.at.x - p.x, v.at.y - p.y) <= std::fmin(radius, 64.0F) + 1e-3F;
    }
    if (!near) __builtin_trap();
  }

  // A step through the history, and what to check at the wait it leads to.
  void Step(WindowSession& session, HistoryRequest::Move move, int count, Check check) {
    before_.Take(*program, session);
    steps_ = count;
    // Back and forth again is the same moment only where there are that many keys to go back.
    if (check == Check::ThenForward && (program->HistoryFull() || before_.keys.size() < static_cast<std::size_t>(count))) {
      check = Check::None;
    }
    // Past a full history the steps are ignored: nothing to compare.
    check_ = program->HistoryFull() ? Check::None : check;
    for (int i = 0; i < count; ++i) session.StepHistory(move);
  }

  void KeyDownOf(WindowSession& session) {
    KeyDown down;
    down.place = static_cast<KeyDown::Place>(Byte() % (static_cast<int>(KeyDown::Place::Other) + 1));
    const std::uint8_t character = Byte();
    // A keypad digit is a digit, as every front end reports it; a main-block key anything.
    down.character = static_cast<char>(down.place == KeyDown::Place::KeypadDigit ? '0' + character % 10 : character);
    const std::uint8_t flags = Byte();
    down.alt = (flags & 1) != 0;
    down.ctrl = (flags & 2) != 0;
    down.shift = (flags & 4) != 0;
    down.repeat = (flags & 8) != 0;
    const KeyAction action = ActOnKeyDown(down);
    CheckDecision(down, action);
    const bool save = action.kind == KeyAction::Kind::SavePicture || action.kind == KeyAction::Kind::SavePaperPicture;
    // A save encodes a large picture: one per input is enough to reach it.
    if (save && saved_++ > 0) return;
    const bool step = action.kind == KeyAction::Kind::Back || action.kind == KeyAction::Kind::Forward ||
                      action.kind == KeyAction::Kind::BackToShape;
    if (step) {
      before_.Take(*program, session);
      check_ = program->HistoryFull()                        ? Check::None
               : action.kind == KeyAction::Kind::Forward ? Check::Later
                                                         : Check::Earlier;
    }
    session.KeyDown(down);
  }

  void Feed(WindowSession& session) {
    const std::uint8_t code = Byte();
    if (code < 0x30) {
      session.TypeKey(FuzzKey(code));
    } else if (code < 0x34) {
      Step(session, HistoryRequest::Move::Back, (code & 3) + 1, Check::ThenForward);
    } else if (code == 0x34) {
      Step(session, HistoryRequest::Move::ToShape, 1, Check::Earlier);
    } else if (code == 0x35) {
      Step(session, HistoryRequest::Move::Back, 1, Check::Earlier);
    } else if (code == 0x36) {
      Step(session, HistoryRequest::Move::Forward, 1, Check::Later);
    } else if (code < 0x40) {
      KeyDownOf(session);
    } else if (code < 0x60) {
      CheckGrab(session, {.x = Float(), .y = Float(), .primary = (code & 1) == 0});
    } else if (code < 0x80) {
      last_ = {.x = Float(), .y = Float()};
      session.PointerMove(last_);
    } else if (code < 0x90) {
      session.PointerUp({.x = Float(), .y = Float()});
    } else if (code == 0x90) {
      session.PointerCancel();
    } else if (code == 0x91) {
      session.PointerLeave();
    } else if (code < 0xA0) {
      const int width = Byte() << 8 | Byte();
      const int height = Byte() << 8 | Byte();
      const float density = static_cast<float>(Byte()) / 32;
      session.Resize({.output = {width % 5000, height % 5000}, .devicePerUnit = density, .devicePerLogical = density});
    } else if (code < 0xC0) {
      if (movable.empty()) return;
      const MovableVertex& v = movable.items[(code & 1) % movable.count];
      // The window pixel over the vertex, as far as the geometry allows, give or take a few.
      const WindowGeometry& g = session.geometry();
      const PictureLayout& l = session.layout();
      const float unit = g.devicePerUnit > 0 ? g.devicePerUnit : 1;
      const float x = (v.at.x * static_cast<float>(l.fit.width) / 640 + static_cast<float>(l.x)) / unit - 0.5F;
      const float y = (v.at.y * static_cast<float>(l.fit.height) / 400 + static_cast<float>(l.y)) / unit - 0.5F;
      last_ = {.x = x + static_cast<std::int8_t>(Byte()) / 8.0F, .y = y + static_cast<std::int8_t>(Byte()) / 8.0F};
      CheckGrab(session, last_);
    } else {
      last_.x += static_cast<float>(static_cast<std::int8_t>(Byte())) * 4;
      last_.y += static_cast<float>(static_cast<std::int8_t>(Byte())) * 4;
      session.PointerMove(last_);
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  PointerEvent last_;
  Check check_ = Check::None;
  Moment before_;  // the moment a step was asked at
  int steps_ = 0;
  int saved_ = 0;
};

// The session's front end, watching what each wait did.
class WatchingFrontend final : public Frontend {
 public:
  WatchingFrontend(WindowSession& session, FuzzPlatform& platform)
      : inner_(session, platform), platform_(platform) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    const MovableVertices now = view.Movable();
    // The last wait handed over a drag step: no vertex it moved may have left the picture.
    if (lastWasStep_) {
      for (std::size_t i = 0; i < now.count && i < platform_.movable.count; ++i) {
        if (OnPicture(platform_.movable.items[i].at) && !OnPicture(now.items[i].at)) __builtin_trap();
      }
    }
    platform_.movable = now;
    const bool queued = !keys.empty();
    const int fedBefore = platform_.fed;
    const auto end = inner_.WaitForKey(view, keys);
    lastWasStep_ = !end && !queued && platform_.fed == fedBefore;
    steps_ = lastWasStep_ ? steps_ + 1 : 0;
    if (steps_ > kMostDragSteps) __builtin_trap();  // a drag that will not end
    return end;
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override { return inner_.CollectKeys(keys); }
  std::optional<HistoryRequest> TakeHistoryRequest() override { return inner_.TakeHistoryRequest(); }

 private:
  SessionFrontend inner_;
  FuzzPlatform& platform_;
  bool lastWasStep_ = false;
  int steps_ = 0;
};

}  // namespace
}  // namespace gaikaku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gaikaku;
  FuzzPlatform platform(data, size);
  auto session = std::make_unique<WindowSession>(platform);
  session->Resize({.output = {640, 400}});
  WatchingFrontend frontend(*session, platform);
  auto program = std::make_unique<Program>(frontend);
  platform.program = program.get();
  const std::vector<Key> moment = platform.PreparedMoment();
  // Keys that end the program make no moment: the run starts at the menu then.
  if (!moment.empty()) (void)program->StartAt(moment);
  program->Run();
  return 0;
}
