// The desktop program's command line: what to do, and the texts it prints.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "console/key.h"

namespace gaikaku {

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  bool fullscreen = false;  // Run: start fullscreen
  std::vector<Key> keys;    // Run: the moment to start at (--keys)
  std::string error;        // Usage: what was wrong
  std::string japanese;     // Usage: the same in Japanese, for a --keys script that makes no moment
};

// Reads the arguments after the program name. Any unknown argument, or a --keys script that
// makes no moment, makes it a usage error; otherwise --help, then --version, wins over running.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The help text (for --help on stdout, and after a usage error on stderr), and the version line.
std::string UsageText();
std::string VersionText();

}  // namespace gaikaku
