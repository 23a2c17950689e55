// Reading the desktop program's arguments, and its help and version texts.
#include "desktop/command_line.h"

#include <string_view>

#include "desktop/version.h"
#include "shell/moment.h"

namespace gaikaku {

// Walks the arguments once from left to right, gathering options into the result and returning at
// the first error. Help and version are only remembered during the walk and turned into an action
// after it, which is why an error anywhere beats both and their order does not matter.
CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // A null entry is read as an empty string, which matches no option and ends as an unknown
    // argument.
    const std::string_view a = arguments[i] != nullptr ? arguments[i] : "";
    if (a == "--fullscreen") {
      line.fullscreen = true;
    } else if (a == "--keys") {
      if (i + 1 == arguments.size() || arguments[i + 1] == nullptr) {
        line.action = CommandLine::Action::Usage;
        line.error = "--keys needs a key script";
        line.japanese = "--keys: " + MomentRefusal{.kind = MomentRefusal::Kind::NoScript}.Japanese();
        return line;
      }
      // The increment consumes the script, so the loop does not read it as an option: in "--keys
      // --help" the second word goes to ParseMoment. A repeated --keys replaces the earlier keys.
      ParsedMoment moment = ParseMoment(arguments[++i]);
      if (moment.error) {
        line.action = CommandLine::Action::Usage;
        line.error = "--keys: " + *moment.error;
        // The refusal is read without a test of its own, so ParseMoment has to supply one with
        // every error.
        line.japanese = "--keys: " + moment.refusal->Japanese();
        return line;
      }
      line.keys = std::move(moment.keys);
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
  return "Usage: gaikaku [--fullscreen] [--keys SCRIPT]\n"
         "The exterior angles of a polygon (多角形の外角の和): a geometry lesson in a window.\n"
         "\n"
         "  --fullscreen  start fullscreen (for a projector); F11 or Alt+Enter switches back\n"
         "  --keys SCRIPT start at the moment these keys lead to, e.g. '2{right}{right}{up}'\n"
         "                (a prepared shape); keys as gaikaku-replay writes them, one at a time\n"
         "  --help        show this help and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "In the window: F11 or Alt+Enter fullscreen, Ctrl+S saves the picture as a PNG file\n"
         "in the pictures folder (Ctrl+Shift+S on white, for paper), Ctrl+Z one key back,\n"
         "Ctrl+Y (or Ctrl+Shift+Z) forward again, Ctrl+Home back to the decided shape.\n";
}

// Starting from a std::string makes each + a string concatenation.
std::string VersionText() { return std::string("gaikaku ") + kGaikakuVersion + "\n"; }

}  // namespace gaikaku
