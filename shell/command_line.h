// The command line of the two window programs (the desktop program and gaikaku.exe): one set of
// options, one reading of them, and the texts they print.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace gaikaku {

// What a window program is started with.
struct WindowOptions {
  bool fullscreen = false;  // open fullscreen (for a projector)
  std::vector<Key> keys;    // the moment to start at (checked with ParseMoment)
  // Leave with status 0 right after the first frame is shown (for start-up timing).
  bool exitAfterFirstFrame = false;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  WindowOptions options;  // Run: how to start
  std::string error;      // Usage: what was wrong, in English ("unknown argument '--bogus'")
  std::string japanese;   // Usage: the same in Japanese, for a teacher
  std::string notice;     // Usage: a message box's sentence, in Japanese
};

// Reads the arguments after the program name (UTF-8). Any unknown argument, or a --keys script
// that makes no moment, makes it a usage error; otherwise --help, then --version, wins over
// running.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The most bytes of an argument a refusal quotes.
inline constexpr std::size_t kQuotedArgumentMost = 32;

// An argument as a refusal quotes it: whole in quotes up to kQuotedArgumentMost bytes, else its
// first bytes up to there (never half a UTF-8 character), "..." and its length in bytes:
// '--bogus', '--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (33 bytes).
std::string QuotedArgument(std::string_view argument);

// The help text (for --help, and after a usage error), and the version line.
std::string UsageText();
std::string VersionText();

}  // namespace gaikaku
