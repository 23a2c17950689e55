// Windows pointer messages of fingers, pens and the mouse, read as the session's pointer events.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "win32/pointer_message.h"

namespace gaikaku {
namespace {

using M = PointerMessage::Kind;
using A = PointerAction::Kind;
using pointer::Type;

// A touching finger, a pressed pen tip and a held left mouse button all carry these two flags
// together.
constexpr std::uint32_t kContact = pointer::kFlagInContact | pointer::kFlagFirstButton;
constexpr std::uint32_t kPrimaryContact = kContact | pointer::kFlagPrimary;

// One message to feed in, followed by what the reading must answer. Rows are filled by position,
// so the order of the fields matters.
struct Step {
  M kind;
  std::uint32_t id;
  Type type;
  std::uint32_t flags;
  // Screen coordinates, as the messages give them; the test derives the expected client position
  // from them.
  int screenX, screenY;
  A action;
  bool primary;  // of the event, when the action is not None
  // Touch and pen rows leave this at 0. The mouse rows set it for presses and releases, where the
  // flags alone don't tell which button changed.
  std::uint32_t buttonChange = 0;
};

// The steps of a case form one sequence: what a step must answer can depend on the steps before
// it, so they can't be reordered freely.
struct Case {
  const char* what;
  std::vector<Step> steps;
};

// The client area's corner stands at (100, 50) on the screen.
const Case kCases[] = {
    {"a finger drag: down, two moves, up, as a mouse drag",
     {{M::Down, 7, Type::Touch, kPrimaryContact | 0x1 | 0x4, 300, 250, A::Down, true},
      {M::Update, 7, Type::Touch, kPrimaryContact, 320, 240, A::Move, true},
      {M::Update, 7, Type::Touch, kPrimaryContact, 365, 215, A::Move, true},
      {M::Up, 7, Type::Touch, pointer::kFlagPrimary, 365, 215, A::Up, true}}},
    {"a second finger neither starts a drag nor ends the first one's",
     {{M::Down, 7, Type::Touch, kPrimaryContact, 300, 250, A::Down, true},
      {M::Down, 8, Type::Touch, kContact, 500, 300, A::Down, false},
      {M::Update, 8, Type::Touch, kContact, 520, 300, A::Move, false},
      {M::Up, 8, Type::Touch, 0, 520, 300, A::Up, false},
      {M::Update, 7, Type::Touch, kPrimaryContact, 310, 250, A::Move, true},
      {M::Up, 7, Type::Touch, pointer::kFlagPrimary, 310, 250, A::Up, true}}},
    {"a finger down second, the first gone, does not drag",
     {{M::Down, 9, Type::Touch, kContact, 300, 250, A::Down, false},
      {M::Update, 9, Type::Touch, kContact, 320, 250, A::Move, false}}},
    {"a pen: hovering moves nothing, the tip drags",
     {{M::Update, 3, Type::Pen, pointer::kFlagPrimary, 200, 200, A::None, false},
      {M::Down, 3, Type::Pen, kPrimaryContact, 200, 200, A::Down, true},
      {M::Update, 3, Type::Pen, kPrimaryContact, 230, 180, A::Move, true},
      {M::Up, 3, Type::Pen, pointer::kFlagPrimary, 230, 180, A::Up, true},
      {M::Update, 3, Type::Pen, pointer::kFlagPrimary, 240, 180, A::None, false}}},
    {"a pen with its barrel button held asks for no drag",
     {{M::Down, 3, Type::Pen, kPrimaryContact | pointer::kFlagSecondButton, 200, 200, A::Down, false},
      {M::Update, 3, Type::Pen, kPrimaryContact | pointer::kFlagSecondButton, 220, 200, A::Move, false}}},
    {"the system takes a finger (press-and-hold, an edge swipe): cancelled",
     {{M::Down, 7, Type::Touch, kPrimaryContact, 300, 250, A::Down, true},
      {M::Up, 7, Type::Touch, pointer::kFlagPrimary | pointer::kFlagCanceled, 300, 250, A::Cancel, true},
      {M::Down, 10, Type::Touch, kPrimaryContact, 300, 250, A::Down, true}}},
    {"capture lost by the dragging finger cancels; by another pointer, nothing",
     {{M::Down, 7, Type::Touch, kPrimaryContact, 300, 250, A::Down, true},
      {M::CaptureChanged, 8, Type::Touch, 0, 0, 0, A::None, false},
      {M::CaptureChanged, 7, Type::Touch, 0, 0, 0, A::Cancel, false},
      {M::Update, 7, Type::Touch, kPrimaryContact, 320, 250, A::Move, false}}},
    {"a mouse: the left button drags, the right one never, moves are the mouse's",
     {{M::Update, 1, Type::Mouse, pointer::kFlagPrimary, 150, 80, A::Move, true},
      {M::Down, 1, Type::Mouse, pointer::kFlagPrimary | kContact, 150, 80, A::Down, true, pointer::kFirstButtonDown},
      {M::Down, 1, Type::Mouse, pointer::kFlagPrimary | kContact | pointer::kFlagSecondButton, 150, 80, A::Down, false, 3},
      {M::Up, 1, Type::Mouse, pointer::kFlagPrimary | kContact, 150, 80, A::Up, false, 4},
      {M::Update, 1, Type::Mouse, pointer::kFlagPrimary | kContact, 170, 80, A::Move, true},
      {M::Up, 1, Type::Mouse, pointer::kFlagPrimary, 170, 80, A::Up, true, pointer::kFirstButtonUp}}},
};

TEST(PointerReading, TableOfContacts) {
  for (const Case& c : kCases) {
    // Each case gets a fresh reading, because it remembers contacts between messages. Ids such as
    // 7 and 3 come back in several cases and must not inherit a drag from an earlier one.
    PointerReading reading;
    int n = 0;
    for (const Step& s : c.steps) {
      ++n;
      // The client corner is fixed at (100, 50), so the screen point (365, 215) of the first drag
      // must come out as (265, 165).
      const PointerAction action = reading.Read({.kind = s.kind, .pointerId = s.id, .type = s.type,
                                                 .flags = s.flags, .buttonChange = s.buttonChange,
                                                 .screenX = s.screenX, .screenY = s.screenY,
                                                 .clientLeft = 100, .clientTop = 50});
      // Asserted, since a wrong kind makes the event checks below and the remaining steps of the
      // sequence meaningless. A failure ends the whole table, so later cases don't run.
      ASSERT_EQ(action.kind, s.action) << c.what << ", step " << n;
      // For None and Cancel the event is not compared, so the primary value in those rows has no
      // effect; the two Cancel rows even differ in it.
      if (action.kind == A::None || action.kind == A::Cancel) continue;
      // The expected value is not just the message's primary flag. After capture is lost, finger 7
      // still sends kPrimaryContact but its move must not be primary, and the same holds for a pen
      // with its barrel button down. A right press during a left mouse drag is not primary either,
      // while the move after it still is.
      EXPECT_EQ(action.event.primary, s.primary) << c.what << ", step " << n;
      EXPECT_EQ(action.event.mouse, s.type == Type::Mouse) << c.what << ", step " << n;
      // The position is only shifted, not scaled, and whole pixels up to 2^24 are exact in a
      // float, so plain equality is enough.
      EXPECT_EQ(action.event.x, static_cast<float>(s.screenX - 100)) << c.what << ", step " << n;
      EXPECT_EQ(action.event.y, static_cast<float>(s.screenY - 50)) << c.what << ", step " << n;
    }
  }
}

}  // namespace
}  // namespace gaikaku
