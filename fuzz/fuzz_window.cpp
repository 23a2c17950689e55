// libFuzzer target: arbitrary bytes become window events (keys, pointers anywhere, any picture
// size) handed to the window session around the whole program, with its drag rules checked.
//
// Each input starts a fresh program on a fresh session. At every wait that finds nothing to
// do, one command is read (the first byte, then its operands):
//
//   0x00-0x3F  a key (the fuzz key table)          0x90  the pointer is cancelled
//   0x40-0x5F  press at two floats (bit 0: not the primary pointer)
//   0x60-0x7F  move to two floats                  0x91  the mouse leaves
//   0x80-0x8F  release at two floats               0x92-0x9F  a new picture area: two 16-bit
//   0xA0-0xBF  press near a movable vertex (2 offset bytes)        sizes and a density byte
//   0xC0-0xFF  move by two signed bytes times 4
//
// Floats are raw bytes: not-a-number, infinities and far-off points come as they will. The
// checks: a drag ends after a bounded number of keys once events stop; a drag step never takes
// a vertex from the picture off it; only a finite pointer within the grab radius grabs.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "shell/program.h"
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

class FuzzPlatform final : public WindowPlatform {
 public:
  FuzzPlatform(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  MovableVertices movable;  // as at the last wait
  int fed = 0;              // events handed over so far

  std::optional<RunEnd> TakeEvents(WindowSession& session, bool block,
                                   std::optional<std::uint64_t> /*deadline*/) override {
    if (!block) return std::nullopt;  // events come only while a wait has nothing to do
    if (at_ >= size_) return RunEnd::InputUsedUp;
    Feed(session);
    ++fed;
    return std::nullopt;
  }
  std::optional<RunEnd> TakeEventsWhileBusy(WindowSession& /*session*/) override { return std::nullopt; }
  void Present(const Frame& /*frame*/, const PictureLayout& /*layout*/) override {}
  void ShowCursor(Cursor /*cursor*/) override {}
  void ShowStatus(std::string_view /*text*/) override {}
  void ToggleFullscreen() override {}
  NewFile WriteNewFile(std::string_view /*name*/, std::span<const std::uint8_t> /*bytes*/) override {
    return {NewFile::Result::Failed, "no files here"};
  }
  std::uint64_t NowMs() override { return 0; }
  std::tm LocalTime() override { return {}; }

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

  void Feed(WindowSession& session) {
    const std::uint8_t code = Byte();
    if (code < 0x40) {
      session.TypeKey(kKeys[code % kKeys.size()]);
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
  program->Run();
  return 0;
}
