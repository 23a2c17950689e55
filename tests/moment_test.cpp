// Prepared moments as links and command lines give them: the keys' count at its bound and one
// past, keys only, keys that end the program, and the notation read back as the same keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
