// The replay's window: hands a script's items to the window session at the program's waits and
// shows nothing. Without the PNG files of replay_frontend.cpp, so that the page's thumbnails
// (web/class/thumbs.cpp) run a script exactly as the replay tool does.
#include "replay/replay_frontend.h"

namespace gaikaku {

void HandItem(WindowSession& session, const ScriptItem& item) {
  const PointerEvent pointer{.x = item.x, .y = item.y, .primary = item.primary, .mouse = true};
  switch (item.kind) {
    case ScriptItem::Kind::Key:
      session.TypeKey(item.key);
      break;
    case ScriptItem::Kind::Press:
      session.PointerDown(pointer);
      break;
    case ScriptItem::Kind::Move:
      session.PointerMove(pointer);
      break;
    case ScriptItem::Kind::Release:
      session.PointerUp(pointer);
      break;
    case ScriptItem::Kind::Cancel:
      session.PointerCancel();
      break;
    case ScriptItem::Kind::Leave:
      session.PointerLeave();
      break;
    case ScriptItem::Kind::Back:
      session.StepHistory(HistoryRequest::Move::Back);
      break;
    case ScriptItem::Kind::Forward:
      session.StepHistory(HistoryRequest::Move::Forward);
      break;
    case ScriptItem::Kind::Shape:
      session.StepHistory(HistoryRequest::Move::ToShape);
      break;
    case ScriptItem::Kind::Size:
      session.Resize({.output = {item.width, item.height},
                      .devicePerUnit = item.devicePerUnit,
                      .devicePerLogical = item.devicePerLogical});
      break;
  }
}

std::optional<RunEnd> ReplayPlatform::TakeEvents(WindowSession& session, bool block,
                                                 std::optional<std::uint64_t> /*deadline*/) {
  if (next_ == script_.groups.size()) {
    if (block) return RunEnd::InputUsedUp;
    return std::nullopt;
  }
  for (const ScriptItem& item : script_.groups[next_]) HandItem(session, item);
  ++next_;
  return std::nullopt;
}

}  // namespace gaikaku
