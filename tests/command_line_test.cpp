// The window programs' command line: options, help, version and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/moment.h"

namespace gaikaku {
namespace {

using Action = CommandLine::Action;

// The program's name is not among the arguments: the first element is already judged as an option.
// Taking the vector by value lets each test write a braced list of literals.
CommandLine Parse(std::vector<const char*> arguments) { return ParseCommandLine(arguments); }

TEST(CommandLine, TableOfArguments) {
  struct Case {
    std::vector<const char*> arguments;
    Action action;
    // Compared only where the action is not Usage, so the false in the Usage rows of this table
    // checks nothing.
    bool fullscreen;
  };
  // The rows pin down precedence as well as spelling. Help wins over Version whichever way the
  // action was first set, as "--version" then "--help" shows, and one unknown argument turns the
  // whole line into Usage. An option given before "--version" still stays set.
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
    // The quotes make an empty argument show up as '' in a failure, apart from a line with no
    // arguments, which shows nothing.
    for (const char* a : c.arguments) shown += std::string("'") + a + "' ";
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    if (c.action != Action::Usage) {
      EXPECT_EQ(line.options.fullscreen, c.fullscreen) << shown;
    }
  }
}

TEST(CommandLine, KeysStartAtAPreparedMoment) {
  // The script is the argument right after "--keys", and reading goes on behind it, so
  // "--fullscreen" still counts. A name in braces is one key: this script holds three.
  const CommandLine line = Parse({"--keys", "2{right}{up}", "--fullscreen"});
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_TRUE(line.options.fullscreen);
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(line.options.keys, (std::vector<Key>{Key{'2'}, kKeyRight, kKeyUp}));
}

TEST(CommandLine, KeysThatMakeNoMomentAreAUsageError) {
  struct Case {
    std::vector<const char*> arguments;
    const char* said;  // part of the message
  };
  // Positions count from 1: in "2{rihgt}" the 2 is at position 1 and the brace opens at 2. In
  // "11111" the first four keys answer the menu, the editing wait, the gathering wait and the end
  // prompt, so the run is over before the fifth and no wait is left to start at.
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
  // The string has a name because only its pointer is passed on, and it must live until the parse
  // is done.
  const CommandLine tooMany = Parse({"--keys", many.c_str()});
  EXPECT_EQ(tooMany.action, Action::Usage);
  EXPECT_NE(tooMany.error.find("too many keys"), std::string::npos) << tooMany.error;
}

TEST(CommandLine, RefusedKeysAreToldInJapaneseToo) {
  EXPECT_EQ(Parse({"--keys", "21{lefft}"}).japanese, "--keys: 3 文字目の {lefft} は、知らないキーの名前です");
  EXPECT_EQ(Parse({"--keys"}).japanese, "--keys: --keys の後にキーが書かれていません");
  // The notice puts its own opening in place of the "--keys: " prefix and keeps the reason after
  // it unchanged.
  EXPECT_EQ(Parse({"--keys", "21{lefft}"}).notice,
            "--keys の場面を開けませんでした: 3 文字目の {lefft} は、知らないキーの名前です");
}

TEST(CommandLine, AUsageErrorNamesTheArgument) {
  EXPECT_EQ(Parse({"--fullscreen", "--bogus"}).error, "unknown argument '--bogus'");
  EXPECT_EQ(Parse({"--bogus"}).japanese, "'--bogus' は、知らない引数です");
  EXPECT_EQ(Parse({"--bogus"}).notice, "起動できませんでした: '--bogus' は、知らない引数です");
  EXPECT_EQ(Parse({"--fullscreen"}).error, "");
  EXPECT_EQ(Parse({"--fullscreen"}).japanese, "");
}

// Every option, with a good value, a bad one and none; an unknown argument at the quoting's edge
// and one past it. What runs carries its options; what is refused carries no option.
TEST(CommandLine, EveryOptionItsValuesAndUnknownArguments) {
  const std::string edge = "--" + std::string(30, 'x');                 // 32 bytes: quoted whole
  const std::string past = edge + "y";                                    // 33: cut
  // 2 + 29 = 31 bytes come before 図, which fills bytes 32 to 34. A cut at 32 would split it, so
  // the quotation ends after the last x.
  const std::string japanese = "--" + std::string(29, 'x') + "図形.txt";  // a cut inside 図
  const std::string many(kMomentKeysMost, '2');                           // at the bound
  struct Case {
    std::vector<const char*> arguments;
    Action action;
    bool fullscreen;
    // How many keys the parsed script holds, not its length in bytes: "2{right}" gives 2.
    std::size_t keys;
    std::string error;  // Usage: the English, whole
  };
  // With "--keys" given twice the second script replaces the first: "2" then "3{up}" leaves 2
  // keys, where joining them would give 3. An equals sign is not split off, so "--keys=2" is an
  // unknown argument as a whole.
  const Case cases[] = {
      {{"--fullscreen"}, Action::Run, true, 0, ""},
      {{"--keys", "2{right}"}, Action::Run, false, 2, ""},
      {{"--keys", ""}, Action::Run, false, 0, ""},  // the menu itself is a moment
      {{"--keys", many.c_str()}, Action::Run, false, kMomentKeysMost, ""},
      {{"--keys", "2", "--keys", "3{up}"}, Action::Run, false, 2, ""},  // the last one counts
      {{"--keys", "2{rihgt}"}, Action::Usage, false, 0, "--keys: position 2: unknown key {rihgt} (keys only: {right} {left} {up} {down} {other} {(} {)} {{})"},
      {{"--keys"}, Action::Usage, false, 0, "--keys: needs a key script"},
      {{"--fullscreen", "--keys"}, Action::Usage, false, 0, "--keys: needs a key script"},
      {{"--help"}, Action::Help, false, 0, ""},
      {{"-h"}, Action::Help, false, 0, ""},
      {{"--version"}, Action::Version, false, 0, ""},
      {{"--help=1"}, Action::Usage, false, 0, "unknown argument '--help=1'"},
      {{"--keys=2"}, Action::Usage, false, 0, "unknown argument '--keys=2'"},
      {{edge.c_str()}, Action::Usage, false, 0, "unknown argument '" + edge + "'"},
      {{past.c_str()}, Action::Usage, false, 0, "unknown argument '" + edge + "...' (33 bytes)"},
      {{japanese.c_str()}, Action::Usage, false, 0,
       "unknown argument '--" + std::string(29, 'x') + "...' (" + std::to_string(japanese.size()) + " bytes)"},
      {{"--keys", "2", "C:\\授業\\図.txt"}, Action::Usage, false, 0, "unknown argument 'C:\\授業\\図.txt'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.arguments) shown += std::string("'") + a + "' ";
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
    // The English, the Japanese and the notice are filled together or not at all.
    EXPECT_EQ(line.japanese.empty(), c.error.empty()) << shown;
    EXPECT_EQ(line.notice.empty(), c.error.empty()) << shown;
    // Holds for refused lines too: "--fullscreen" before a bare "--keys" must come back false.
    EXPECT_EQ(line.options.fullscreen, c.fullscreen) << shown;
    EXPECT_EQ(line.options.keys.size(), c.keys) << shown;
    EXPECT_FALSE(line.options.exitAfterFirstFrame) << shown;
  }
}

TEST(CommandLine, AnArgumentIsQuotedWholeUpTo32BytesThenCutAtACharacter) {
  EXPECT_EQ(kQuotedArgumentMost, 32U);
  const std::string edge(32, 'a');
  EXPECT_EQ(QuotedArgument(""), "''");
  EXPECT_EQ(QuotedArgument(edge), "'" + edge + "'");
  // The count in brackets is the size of the whole argument, not of the part quoted.
  EXPECT_EQ(QuotedArgument(edge + "b"), "'" + edge + "...' (33 bytes)");
  // 図 is three bytes: begun at byte 31 it is left out whole; ending at byte 32 it stays.
  EXPECT_EQ(QuotedArgument(std::string(30, 'a') + "図"), "'" + std::string(30, 'a') + "...' (33 bytes)");
  // 29 + 3 = 32 bytes fit exactly, and only the b is cut.
  EXPECT_EQ(QuotedArgument(std::string(29, 'a') + "図b"), "'" + std::string(29, 'a') + "図...' (33 bytes)");
  EXPECT_EQ(QuotedArgument(std::string(100000, 'z')), "'" + std::string(32, 'z') + "...' (100000 bytes)");
}

TEST(CommandLine, TextsNameTheOptionsAndTheVersion) {
  const std::string usage = UsageText();
  EXPECT_TRUE(usage.starts_with("Usage: gaikaku [--fullscreen] [--keys SCRIPT]\n"));
  for (const char* option : {"--fullscreen", "--keys", "--help", "--version", "Ctrl+S", "Ctrl+Z", "Ctrl+Home"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Only the major number is pinned, so a later 1.x still passes.
  EXPECT_TRUE(VersionText().starts_with("gaikaku 1."));
  EXPECT_TRUE(VersionText().ends_with("\n"));
}

}  // namespace
}  // namespace gaikaku
