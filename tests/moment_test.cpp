// Prepared moments as links and command lines give them: the keys' count at its bound and one
// past, keys only, keys that end the program, and the notation read back as the same keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "shell/moment.h"
#include "shell/program.h"

namespace gaikaku {
namespace {

TEST(Moment, AtMostTwentyThousandKeysCheckedOrNot) {
  static_assert(kMomentKeysMost == 20000);
  static_assert(kMomentKeysMost <= Program::kHistoryCapacity);
  // 'x' at the menu is read and changes nothing: any count of them is a moment.
  struct Case {
    std::string script;
    std::size_t keys;  // read; 0 with an error
  };
  const Case cases[] = {
      {std::string(19999, 'x'), 19999},
      {std::string(20000, 'x'), 20000},
      {std::string(20001, 'x'), 0},
      {"2" + std::string(19998, 'x') + "{right}", 20000},  // a named key counts as one
      {"2" + std::string(19999, 'x') + "{right}", 0},
  };
  for (const Case& c : cases) {
    for (const bool check : {true, false}) {
      const ParsedMoment moment = ParseMoment(c.script, check);
      EXPECT_EQ(moment.keys.size(), c.keys) << c.script.size() << " characters, check " << check;
      if (c.keys == 0) {
        ASSERT_TRUE(moment.error) << c.script.size();
        EXPECT_EQ(*moment.error, "too many keys: at most 20000");
      } else {
        EXPECT_FALSE(moment.error) << *moment.error;
      }
    }
  }
}

TEST(Moment, KeysOnlyThatLeadToAWait) {
  struct Case {
    const char* script;
    std::vector<Key> keys;  // when it makes a moment
    const char* error;      // part of the message, when it makes none
  };
  const Case cases[] = {
      {"", {}, nullptr},
      {"2{right}{up}", {Key{'2'}, kKeyRight, kKeyUp}, nullptr},
      {"1111", {}, "end the program"},  // the end prompt's "1"
      {"211", {Key{'2'}, Key{'1'}, Key{'1'}}, nullptr},
      {"2{rihgt}", {}, "position 2: "},
      {"2(1)", {}, "position 2: keys only"},
      {"2{back}", {}, "position 2: keys only"},
      {"2{press 300,50}", {}, "position 2: keys only"},
  };
  for (const Case& c : cases) {
    const ParsedMoment moment = ParseMoment(c.script);
    if (c.error == nullptr) {
      EXPECT_FALSE(moment.error) << c.script << ": " << *moment.error;
      EXPECT_EQ(moment.keys, c.keys) << c.script;
    } else {
      ASSERT_TRUE(moment.error) << c.script;
      EXPECT_NE(moment.error->find(c.error), std::string::npos) << *moment.error;
      EXPECT_TRUE(moment.keys.empty()) << c.script;
    }
  }
  // Unchecked, keys that end the program are left to Program::StartAt.
  EXPECT_FALSE(ParseMoment("1111", false).error);
}

// Every fault of the notation and every refusal of a moment, told in Japanese with its place
// and the refused item, and in English as before.
TEST(Moment, RefusalsAreToldInJapaneseWithThePlaceAndTheItem) {
  struct Case {
    std::string script;
    const char* japanese;
    const char* english;  // part of the English
  };
  const Case moments[] = {
      {"21{lefft}", "3 文字目の {lefft} は、知らないキーの名前です", "position 3: unknown key {lefft}"},
      {"{}", "1 文字目の {} は、知らないキーの名前です", "position 1: unknown key {}"},
      {"2{right", "2 文字目の { を閉じる } がありません", "position 2: '{' without a closing '}'"},
      {"2\x01", "2 文字目の \\x01 は、使えない文字です (半角の英数字と記号だけが使えます)",
       "position 2: not a printable ASCII"},
      {"2\xE3\x81\x82", "2 文字目の \\xE3 は、使えない文字です (半角の英数字と記号だけが使えます)",
       "position 2: not a printable ASCII"},
      {"2(1)", "2 文字目の ( は、キーではありません (場面はキーだけを一つずつ書きます)", "position 2: keys only"},
      {"2)", "2 文字目の ) は、キーではありません (場面はキーだけを一つずつ書きます)", "position 2: keys only"},
      {"2{press 300,50}", "2 文字目の {press 300,50} は、キーではありません (場面はキーだけを一つずつ書きます)",
       "position 2: keys only"},
      {"22{back}", "3 文字目の {back} は、キーではありません (場面はキーだけを一つずつ書きます)",
       "position 3: keys only"},
      {"2{size 1}", "2 文字目の {size 1} は、キーではありません (場面はキーだけを一つずつ書きます)",
       "position 2: keys only"},
      // A long name is quoted short, as the English quotes it.
      {"{" + std::string(40, 'a') + "}", nullptr, "position 1: unknown key {aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...}"},
      {std::string(20001, 'x'), "キーが 20001 個あります。場面のキーは 20000 個までです", "too many keys: at most 20000"},
      {"11111", "終わりの問いに 1 と答えるキーがあり、プログラムが終わってしまいます", "end the program"},
  };
  for (const Case& c : moments) {
    const ParsedMoment moment = ParseMoment(c.script);
    ASSERT_TRUE(moment.error && moment.refusal) << c.script.substr(0, 40);
    EXPECT_EQ(*moment.error, moment.refusal->English());
    EXPECT_NE(moment.error->find(c.english), std::string::npos) << *moment.error;
    if (c.japanese != nullptr) {
      EXPECT_EQ(moment.refusal->Japanese(), c.japanese) << c.script;
    }
  }
  EXPECT_EQ(ParseMoment("{" + std::string(40, 'a') + "}").refusal->Japanese(),
            "1 文字目の {aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...} は、知らないキーの名前です");

  // The faults only the full notation has (groups and numbers), as the replay tool reads them.
  const Case scripts[] = {
      {"1((2))", "3 文字目の ( は、開いたままの ( の中にあります", "'(' inside a group"},
      {"12)", "3 文字目の ) に、対になる ( がありません", "')' without a matching '('"},
      {"1(2", "2 文字目の ( を閉じる ) がありません", "'(' without a matching ')'"},
      {"1{press 1}", "2 文字目の {press 1} は、数の書き方が違います", "needs two numbers"},
      {"{size 1,2,0}", "1 文字目の {size 1,2,0} は、数の書き方が違います", "scales above 0"},
      {"1{cancel 2}", "2 文字目の {cancel 2} は、数の書き方が違います", "takes no numbers"},
      {"1{lefft}", "2 文字目の {lefft} は、知らないキーの名前です", "unknown name {lefft}"},
      {"1{", "2 文字目の { を閉じる } がありません", "without a closing"},
      {"1\x7f", "2 文字目の \\x7F は、使えない文字です (半角の英数字と記号だけが使えます)", "code 127"},
  };
  for (const Case& c : scripts) {
    const ParsedScript parsed = ParseKeyScript(c.script);
    ASSERT_TRUE(parsed.error) << c.script;
    EXPECT_EQ(ScriptErrorJapanese(*parsed.error), c.japanese) << c.script;
    EXPECT_NE(parsed.error->message.find(c.english), std::string::npos) << parsed.error->message;
  }

  // The refusals no text of a moment makes: a command line's --keys alone, a run stopped
  // otherwise than by the learner.
  EXPECT_EQ(MomentRefusal{.kind = MomentRefusal::Kind::NoScript}.Japanese(), "--keys の後にキーが書かれていません");
  EXPECT_EQ(MomentRefusal{.kind = MomentRefusal::Kind::NoScript}.English(), "needs a key script");
  EXPECT_EQ(MomentRefusal{.kind = MomentRefusal::Kind::CannotRun}.Japanese(), "このキーでは場面を開けません");
  EXPECT_EQ(MomentRefusal{.kind = MomentRefusal::Kind::CannotRun}.English(), "the keys cannot be run");
}

// Unchecked, the moment's keys are checked when the program starts at them, with the same refusal.
TEST(Moment, StartingAtTheKeysRefusesAsTheCheckDoes) {
  struct NoKeys final : Frontend {
    std::optional<RunEnd> WaitForKey(const ProgramView&, KeyQueue&) override { return RunEnd::InputUsedUp; }
    std::optional<RunEnd> CollectKeys(KeyQueue&) override { return std::nullopt; }
  };
  for (const char* script : {"11111", "2{right}", ""}) {
    const ParsedMoment checked = ParseMoment(script);
    const ParsedMoment unchecked = ParseMoment(script, false);
    ASSERT_FALSE(unchecked.refusal) << script;
    NoKeys none;
    auto program = std::make_unique<Program>(none);
    const std::optional<MomentRefusal> started = StartMoment(*program, unchecked.keys);
    ASSERT_EQ(started.has_value(), checked.refusal.has_value()) << script;
    if (started) {
      EXPECT_EQ(started->Japanese(), checked.refusal->Japanese());
      EXPECT_EQ(started->English(), checked.refusal->English());
    }
  }
  NoKeys none;
  auto program = std::make_unique<Program>(none);
  const std::vector<Key> many(kMomentKeysMost + 1, Key{'x'});
  const auto tooMany = StartMoment(*program, many);
  ASSERT_TRUE(tooMany);
  EXPECT_EQ(tooMany->Japanese(), "キーが 20001 個あります。場面のキーは 20000 個までです");
}

TEST(Moment, ItsNotationReadsBackAsTheSameKeys) {
  std::vector<Key> every;
  for (int c = 0x20; c <= 0x7e; ++c) every.push_back(Key{static_cast<char>(c)});
  for (Key k : {kKeyRight, kKeyLeft, kKeyUp, kKeyDown, Key{'\x7f'}}) every.push_back(k);
  const ParsedMoment moment = ParseMoment(MomentScript(every), false);
  ASSERT_FALSE(moment.error) << *moment.error;
  EXPECT_EQ(moment.keys, every);
}

}  // namespace
}  // namespace gaikaku
