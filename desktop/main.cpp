// gaikaku: the lesson in a desktop window; `gaikaku --help` tells the few options.
#include <cstdio>
#include <span>

#include "shell/command_line.h"
#include "desktop/sdl_frontend.h"

int main(int argc, char* argv[]) {
  using gaikaku::CommandLine;
  const CommandLine line =
      gaikaku::ParseCommandLine(std::span<const char* const>(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0));
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(gaikaku::UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(gaikaku::VersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Usage:
      std::fprintf(stderr, "gaikaku: %s\n", line.error.c_str());
      // Beside the English, the same in Japanese for a teacher.
      std::fprintf(stderr, "gaikaku: %s\n", line.japanese.c_str());
      std::fputs(gaikaku::UsageText().c_str(), stderr);
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  return gaikaku::RunDesktop(line.options);
}
