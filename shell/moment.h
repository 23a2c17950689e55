// A prepared moment of a lesson, as a link or a command line gives it: the keys that lead there.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace gaikaku {

// The most keys a prepared moment may have: far more than a lesson needs (a hexagon gathered
// after a thousand edits is some 1,030), few enough to open at once and fit in a link.
inline constexpr std::size_t kMomentKeysMost = 20000;

struct ParsedMoment {
  std::vector<Key> keys;
  std::optional<std::string> error;  // why the text makes no moment, for the teacher
};

// The keys of a moment in the key-script notation ("2{right}{right}1xx"): keys only, each read
// at its own wait (no groups, window events or steps through the history), at most
// kMomentKeysMost of them. `check`: also run them once, silently, to be sure that none ends the
// program (a host that starts the program at once leaves that to Program::StartAt, which
// makes the same run).
ParsedMoment ParseMoment(std::string_view script, bool check = true);

// The notation of a moment's keys, which ParseMoment reads back as the same keys.
std::string MomentScript(std::span<const Key> keys);

}  // namespace gaikaku
