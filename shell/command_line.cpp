// Reading the window programs' arguments, and their help and version texts.
#include "shell/command_line.h"

#include <string_view>

#include "console/number_text.h"
#include "shell/moment.h"
#include "shell/version.h"

namespace gaikaku {

namespace {

// Turns the window program's arguments into a CommandLine that says what to do, without printing
// or exiting itself. The first argument that cannot be used ends the reading, and its refusal
// travels back in the result as English and Japanese texts and a notice. Otherwise the options
// gather in the same result, and help or version is settled once all arguments are read.
CommandLine Refused(std::string english, std::string japanese, std::string notice) {
  CommandLine line;
  line.action = CommandLine::Action::Usage;
  line.error = std::move(english);
  line.japanese = std::move(japanese);
  line.notice = std::move(notice);
  return line;
}

CommandLine RefusedKeys(const MomentRefusal& refusal) {
  return Refused("--keys: " + refusal.English(), "--keys: " + refusal.Japanese(),
                 "--keys の場面を開けませんでした: " + refusal.Japanese());
}

}  // namespace

// The span must not include the program's own name, which would be refused as an unknown argument.
CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // A string_view must not be built from a null pointer.
    const std::string_view a = arguments[i] != nullptr ? arguments[i] : "";
    if (a == "--fullscreen") {
      line.options.fullscreen = true;
    } else if (a == "--keys") {
      // A null entry after --keys counts as a missing script, like the end of the list.
      if (i + 1 == arguments.size() || arguments[i + 1] == nullptr) {
        return RefusedKeys({.kind = MomentRefusal::Kind::NoScript});
      }
      ParsedMoment moment = ParseMoment(arguments[++i]);
      if (moment.refusal) return RefusedKeys(*moment.refusal);
      line.options.keys = std::move(moment.keys);
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else {
      const std::string quoted = QuotedArgument(a);
      return Refused("unknown argument " + quoted, quoted + " は、知らない引数です",
                     "起動できませんでした: " + quoted + " は、知らない引数です");
    }
  }
  // Decided after the loop, so an unknown argument is refused even beside --help. Help wins over
  // version when both are given.
  if (help) {
    line.action = CommandLine::Action::Help;
  } else if (version) {
    line.action = CommandLine::Action::Version;
  }
  return line;
}

std::string QuotedArgument(std::string_view argument) {
  if (argument.size() <= kQuotedArgumentMost) return "'" + std::string(argument) + "'";
  // The limit counts bytes, and argument[cut] is the first byte left out. If that is the third
  // byte of a three-byte character, the cut moves back two, and the whole character is dropped
  // instead of being split.
  std::size_t cut = kQuotedArgumentMost;
  // Back to the start of the character the cut falls in (a continuation byte is 10xxxxxx).
  while (cut > 0 && (static_cast<unsigned char>(argument[cut]) & 0xC0U) == 0x80U) --cut;
  // The size given is that of the whole argument, not of the part shown.
  return "'" + std::string(argument.substr(0, cut)) + "...' (" +
         IntegerText(static_cast<std::int64_t>(argument.size())) + " bytes)";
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

std::string VersionText() { return std::string("gaikaku ") + kGaikakuVersion + "\n"; }

}  // namespace gaikaku
