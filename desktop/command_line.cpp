// Reading the desktop program's arguments, and its help and version texts.
#include "desktop/command_line.h"

#include <string_view>

#include "desktop/version.h"

namespace gaikaku {

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  for (const char* argument : arguments) {
    const std::string_view a = argument != nullptr ? argument : "";
    if (a == "--fullscreen") {
      line.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else {
      line.action = CommandLine::Action::Usage;
      line.error = "unknown argument '" + std::string(a) + "'";
      return line;
    }
  }
  if (help) {
    line.action = CommandLine::Action::Help;
  } else if (version) {
    line.action = CommandLine::Action::Version;
  }
  return line;
}

std::string UsageText() {
  return "Usage: gaikaku [--fullscreen]\n"
         "The exterior angles of a polygon (多角形の外角の和): a geometry lesson in a window.\n"
         "\n"
         "  --fullscreen  start fullscreen (for a projector); F11 or Alt+Enter switches back\n"
         "  --help        show this help and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "In the window: F11 or Alt+Enter fullscreen, Ctrl+S saves the picture as a PNG file\n"
         "in the pictures folder.\n";
}

std::string VersionText() { return std::string("gaikaku ") + kGaikakuVersion + "\n"; }

}  // namespace gaikaku
