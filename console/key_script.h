// Key scripts, the one notation of keys and window events for the replay tool and the tests:
// "12{right}(1x)" is the key 1, the key 2, cursor right, then the keys 1 and x arriving
// together; "{press 300,50}{move 400,50}{release 400,50}" drags the pointer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace gaikaku {

// One thing that happens at a window: a key typed, or a pointer or window event.
struct ScriptItem {
  enum class Kind {
    Key,      // `key` typed
    Press,    // a pointer goes down at (x, y): a window pixel, fractions allowed
    Move,     // it moves to (x, y)
    Release,  // it comes up at (x, y)
    Cancel,   // the pointer is taken away
    Leave,    // the mouse leaves the window
    Size,     // the window's picture area becomes `width` x `height` device pixels
    Back,     // one key back through the run's history
    Forward,  // one key forward again
    Shape,    // back to the shape decided for the last gathering
  };
  Kind kind = Kind::Key;
  Key key;
  float x = 0;
  float y = 0;
  bool primary = true;  // Press, Move, Release: false for another button or a second finger
  int width = 0;        // Size
  int height = 0;
  float devicePerUnit = 1;     // Size: device pixels per window pixel
  float devicePerLogical = 1;  // Size: device pixels per logical pixel (a fingertip's unit)

  friend bool operator==(const ScriptItem&, const ScriptItem&) = default;
};

// Items that arrive together, at one wait.
using ScriptGroup = std::vector<ScriptItem>;

struct KeyScript {
  std::vector<ScriptGroup> groups;
};

// What is wrong at a script's fault, for the texts that tell it.
enum class ScriptFault {
  UnknownName,      // {name} that names nothing
  BadNumbers,       // {size ...} or {press ...} with numbers it cannot take
  UnclosedName,     // '{' without '}'
  NotPrintable,     // a byte outside printable ASCII
  GroupInGroup,     // '(' inside an open group
  UnopenedGroup,    // ')' without '('
  UnclosedGroup,    // '(' without ')'
  NotAKey,          // keys only: a group, a window event or a step
};

struct ScriptError {
  std::size_t position;  // 1-based character position in the script
  std::string message;   // in English, for the replay tool and the desktop's standard error
  ScriptFault fault = ScriptFault::UnknownName;
  std::string item;  // the refused item as written ("{lefft}", "(", "\xE3"), quoted short
};

// The error in Japanese, for a teacher: "3 文字目の {lefft} は、知らないキーの名前です".
std::string ScriptErrorJapanese(const ScriptError& error);

// The most bytes of an unknown {name} an error message quotes; past them it ends in "...".
inline constexpr std::size_t kQuotedNameMost = 32;

// Parses a script; a malformed one (unknown {name}, a bad number, unbalanced parentheses, a
// character that is not printable ASCII) is refused with the position of the fault.
//
//   x             the key x (printable ASCII other than "(", ")" and "{")
//   {right} {left} {up} {down}   the cursor keys; {other} a key that gives no character
//   {(} {)} {{}   the keys "(", ")" and "{"
//   {press X,Y} {move X,Y} {release X,Y}   the pointer at window pixel X,Y (decimals allowed);
//                 {press2 X,Y} {move2 X,Y} {release2 X,Y} another button or a second finger
//   {cancel} {leave}   the pointer taken away; the mouse leaving the window
//   {back} {forward} {shape}   a step through the run's history: one key back, one forward,
//                 back to the shape decided for the last gathering
//   {size W,H} {size W,H,R} {size W,H,R,L}   the picture's area: W x H device pixels, R device
//                 pixels per window pixel, L per logical pixel (both 1 unless given; L = R)
//   ( ... )       items that arrive together
struct ParsedScript {
  std::optional<KeyScript> script;
  std::optional<ScriptError> error;
};
ParsedScript ParseKeyScript(std::string_view text);

// Keys alone, each on its own: the characters and the {names} of keys, nothing else (no groups,
// window events or steps). The notation a prepared moment is given in; a small reader of its
// own, so that a page that reads moments carries no more than this.
struct ParsedKeys {
  std::vector<Key> keys;
  std::optional<ScriptError> error;
};
ParsedKeys ParseKeys(std::string_view text);

// A key as the script writes it: the character itself, or its {name}.
std::string KeyInScriptNotation(Key key);
// An item as the script writes it, read back as the same item.
std::string ItemInScriptNotation(const ScriptItem& item);

}  // namespace gaikaku
