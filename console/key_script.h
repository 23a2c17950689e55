// Key scripts, the one notation of keys for the replay tool and the tests: "12{right}(1x)" is
// the key 1, the key 2, cursor right, then the keys 1 and x arriving together.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace gaikaku {

// Keys that arrive together, at one wait with an empty queue.
using KeyGroup = std::vector<Key>;

struct KeyScript {
  std::vector<KeyGroup> groups;
};

struct ScriptError {
  std::size_t position;  // 1-based character position in the script
  std::string message;
};

// Parses a script; a malformed one (unknown {name}, unbalanced parentheses, a character that
// is not printable ASCII) is refused with the position of the fault.
struct ParsedScript {
  std::optional<KeyScript> script;
  std::optional<ScriptError> error;
};
ParsedScript ParseKeyScript(std::string_view text);

// A key as the script writes it: the character itself, or {right}, {left}, {up}, {down}.
std::string KeyInScriptNotation(Key key);

}  // namespace gaikaku
