// The kinds of events the page's script queues for its program: the one list both sides read
// (page_protocol.cjs makes the script's numbers of it at build time).
#pragma once

namespace gaikaku {

enum class PageEvent {
  None = 0,
  KeyDown = 1,   // place (KeyDown::Place), character code, alt, ctrl, shift, repeat
  TypeKey = 2,   // key code, repeat: an on-screen key
  Press = 3,     // x, y, primary, mouse
  Move = 4,
  Release = 5,
  Cancel = 6,
  Leave = 7,
  Fit = 8,       // the window changed: the page is to arrange itself anew (PageArrange)
  Save = 9,      // PictureColours: the save buttons
  History = 10,  // HistoryRequest::Move: the history's buttons
  Link = 11,     // the link button: the page wants the moment's key script
};

}  // namespace gaikaku
