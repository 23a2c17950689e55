// Reading pointer messages: the contact that drags, its position on the client area, its end.
#include "win32/pointer_message.h"

namespace gaikaku {

namespace {

bool Has(std::uint32_t flags, std::uint32_t flag) { return (flags & flag) != 0; }

// Whether a contact going down is the one that drags: the first finger, the pen's tip without
// its barrel button (which asks for what a right button would), the mouse's left button.
bool StartsPrimary(const PointerMessage& m) {
  switch (m.type) {
    case pointer::Type::Mouse:
      return m.buttonChange == pointer::kFirstButtonDown;
    case pointer::Type::Pen:
      return Has(m.flags, pointer::kFlagPrimary) && Has(m.flags, pointer::kFlagFirstButton) &&
             !Has(m.flags, pointer::kFlagSecondButton);
    default:
      return Has(m.flags, pointer::kFlagPrimary);
  }
}

}  // namespace

PointerAction PointerReading::Read(const PointerMessage& m) {
  const bool mouse = m.type == pointer::Type::Mouse;
  const bool isDragging = dragging_ && *dragging_ == m.pointerId;
  PointerAction action;
  action.event = {.x = static_cast<float>(m.screenX - m.clientLeft),
                  .y = static_cast<float>(m.screenY - m.clientTop),
                  .primary = false,
                  .mouse = mouse};
  switch (m.kind) {
    case PointerMessage::Kind::Down:
      // A mouse's other buttons come with the same id as its left one: they never drag.
      if (!dragging_ && StartsPrimary(m)) {
        dragging_ = m.pointerId;
        action.event.primary = true;
      }
      action.kind = PointerAction::Kind::Down;
      return action;
    case PointerMessage::Kind::Update:
      // A mouse moves as the main pointer, as its own messages do; a pen or finger over the
      // screen but not on it moves nothing.
      if (!mouse && !Has(m.flags, pointer::kFlagInContact) && !isDragging) return {};
      action.event.primary = mouse || isDragging;
      action.kind = PointerAction::Kind::Move;
      return action;
    case PointerMessage::Kind::Up: {
      const bool ends = isDragging && (!mouse || m.buttonChange == pointer::kFirstButtonUp);
      if (ends) dragging_.reset();
      action.event.primary = ends;
      action.kind = ends && Has(m.flags, pointer::kFlagCanceled) ? PointerAction::Kind::Cancel
                                                                 : PointerAction::Kind::Up;
      return action;
    }
    case PointerMessage::Kind::CaptureChanged:
      // Another window or the system took the pointer: the drag stops where its vertex is.
      if (!isDragging) return {};
      dragging_.reset();
      action.kind = PointerAction::Kind::Cancel;
      return action;
  }
  return {};
}

}  // namespace gaikaku
