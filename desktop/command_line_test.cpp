// The desktop program's command line: options, help, version and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "shell/moment.h"

namespace gaikaku {
namespace {

using Action = CommandLine::Action;

// Runs the parser on literal argument lists and checks the action, options and messages it
// returns; no window or process is started. Parse takes its list by value, and the parser only
// views that list during the call, so the result must own whatever it keeps. Two tests are tables
// whose rows are added without new code.
CommandLine Parse(std::vector<const char*> arguments) { return ParseCommandLine(arguments); }

TEST(CommandLine, TableOfArguments) {
  struct Case {
    std::vector<const char*> arguments;
    Action action;
    bool fullscreen;
  };
  // The rows also fix precedence: help beats version in the reverse order too, and --fullscreen
  // stays set beside --version.
  const Case cases[] = {
      {{}, Action::Run, false},  // the desktop entry starts it so
      {{"--fullscreen"}, Action::Run, true},
      {{"--fullscreen", "--fullscreen"}, Action::Run, true},
      {{"--help"}, Action::Help, false},
      {{"-h"}, Action::Help, false},
      {{"--version"}, Action::Version, false},
      {{"--version", "--help"}, Action::Help, false},
      {{"--fullscreen", "--version"}, Action::Version, true},
      {{"--full"}, Action::Usage, false},
      {{"-fullscreen"}, Action::Usage, false},
      {{"--FULLSCREEN"}, Action::Usage, false},
      {{"fullscreen"}, Action::Usage, false},
      {{""}, Action::Usage, false},
      {{"--help", "extra"}, Action::Usage, false},  // an error is never hidden by --help
      {{"--fullscreen="}, Action::Usage, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The quotes keep an empty argument visible in a failure message, as ''.
    for (const char* a : c.arguments) shown += std::string("'") + a + "' ";
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    // After a usage error the fullscreen flag carries no meaning, so the false in those rows is
    // only a filler.
    if (c.action != Action::Usage) {
      EXPECT_EQ(line.fullscreen, c.fullscreen) << shown;
    }
  }
}

TEST(CommandLine, KeysStartAtAPreparedMoment) {
  // The option after the script shows that parsing resumes behind it, and that the script's end
  // does not end the arguments.
  const CommandLine line = Parse({"--keys", "2{right}{up}", "--fullscreen"});
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_TRUE(line.fullscreen);
  EXPECT_EQ(line.keys, (std::vector<Key>{Key{'2'}, kKeyRight, kKeyUp}));
}

TEST(CommandLine, KeysThatMakeNoMomentAreAUsageError) {
  struct Case {
    std::vector<const char*> arguments;
    const char* said;  // part of the message
  };
  // Each row holds just a fragment of the message, so the wording around it may change freely.
  // Position 2 is the opening brace in "2{rihgt}", since characters are counted from 1.
  const Case cases[] = {
      {{"--keys"}, "needs a key script"},
      {{"--keys", "2{rihgt}"}, "position 2"},
      {{"--keys", "(12)"}, "keys only"},
      {{"--keys", "1{press 300,50}"}, "keys only"},
      {{"--keys", "2{back}"}, "keys only"},
      {{"--keys", "11111"}, "end the program"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, Action::Usage) << c.said;
    EXPECT_NE(line.error.find(c.said), std::string::npos) << line.error;
  }
  // Over the bound.
  const std::string many(kMomentKeysMost + 1, 'x');
  // One key more than the bound is the smallest script that must be refused for its length. The
  // string is a named variable because the argument list holds only a pointer into it.
  const CommandLine tooMany = Parse({"--keys", many.c_str()});
  EXPECT_EQ(tooMany.action, Action::Usage);
  EXPECT_NE(tooMany.error.find("too many keys"), std::string::npos) << tooMany.error;
}

TEST(CommandLine, RefusedKeysAreToldInJapaneseToo) {
  EXPECT_EQ(Parse({"--keys", "21{lefft}"}).japanese, "--keys: 3 文字目の {lefft} は、知らないキーの名前です");
  EXPECT_EQ(Parse({"--keys"}).japanese, "--keys: --keys の後にキーが書かれていません");
  // An unknown argument has no Japanese text; only the --keys errors fill that field.
  EXPECT_EQ(Parse({"--bogus"}).japanese, "");
}

TEST(CommandLine, AUsageErrorNamesTheArgument) {
  // The valid option comes first, so the message has to name the argument that failed and not
  // simply the first one.
  EXPECT_EQ(Parse({"--fullscreen", "--bogus"}).error, "unknown argument '--bogus'");
  EXPECT_EQ(Parse({"--fullscreen"}).error, "");
}

TEST(CommandLine, TextsNameTheOptionsAndTheVersion) {
  const std::string usage = UsageText();
  EXPECT_TRUE(usage.starts_with("Usage: gaikaku [--fullscreen] [--keys SCRIPT]\n"));
  // Looks for the option names and a few window shortcuts, leaving the rest of the help text free
  // to be reworded.
  for (const char* option : {"--fullscreen", "--keys", "--help", "--version", "Ctrl+S", "Ctrl+Z", "Ctrl+Home"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Ties the test to major version 1, so a new major version needs a change here.
  EXPECT_TRUE(VersionText().starts_with("gaikaku 1."));
  EXPECT_TRUE(VersionText().ends_with("\n"));
}

}  // namespace
}  // namespace gaikaku
