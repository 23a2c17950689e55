// A prepared moment of a lesson, as a link or a command line gives it: the keys that lead there.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/key_script.h"

namespace gaikaku {

class Program;

// The most keys a prepared moment may have: far more than a lesson needs (a hexagon gathered
// after a thousand edits is some 1,030), few enough to open at once and fit in a link.
inline constexpr std::size_t kMomentKeysMost = 20000;

// Why a text makes no moment: what is wrong, told in English and in Japanese.
struct MomentRefusal {
  enum class Kind {
    Notation,     // `notation` says where and what
    TooManyKeys,  // more than kMomentKeysMost keys (`count` of them)
    EndsProgram,  // a key answers "1" at the end prompt
    CannotRun,    // the keys stop the run some other way
    NoScript,     // a command line's --keys with nothing after it
  };
  Kind kind = Kind::CannotRun;
  std::optional<ScriptError> notation = std::nullopt;
  std::size_t count = 0;

  std::string English() const;
  std::string Japanese() const;  // e.g. "3 文字目の {lefft} は、知らないキーの名前です"
};

struct ParsedMoment {
  std::vector<Key> keys;
  std::optional<std::string> error;     // why the text makes no moment, in English
  std::optional<MomentRefusal> refusal;  // the same, to tell in either language
};

// The keys of a moment in the key-script notation ("2{right}{right}1xx"): keys only, each read
// at its own wait (no groups, window events or steps through the history), at most
// kMomentKeysMost of them. `check`: also run them once, silently, to be sure that none ends the
// program (a host that starts the program at once leaves that to Program::StartAt, which
// makes the same run).
ParsedMoment ParseMoment(std::string_view script, bool check = true);

// Starts the program at the moment's keys (Program::StartAt): what it refuses, if anything.
std::optional<MomentRefusal> StartMoment(Program& program, std::span<const Key> keys);

// The notation of a moment's keys, which ParseMoment reads back as the same keys.
std::string MomentScript(std::span<const Key> keys);

}  // namespace gaikaku
