// The key-script notation's {items}: every form with its numbers at their bounds and one past,
// too few and too many of them, empty ones; the keys-only reader; and what an error quotes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_script.h"

namespace gaikaku {
namespace {

using Kind = ScriptItem::Kind;

ScriptItem Pointer(Kind kind, float x, float y, bool primary = true) {
  ScriptItem item;
  item.kind = kind;
  item.x = x;
  item.y = y;
  item.primary = primary;
  return item;
}

ScriptItem Area(int width, int height, float perUnit = 1, float perLogical = 1) {
  ScriptItem item;
  item.kind = Kind::Size;
  item.width = width;
  item.height = height;
  item.devicePerUnit = perUnit;
  item.devicePerLogical = perLogical;
  return item;
}

ScriptItem Plain(Kind kind) {
  ScriptItem item;
  item.kind = kind;
  return item;
}

ScriptItem KeyItem(Key key) {
  ScriptItem item;
  item.key = key;
  return item;
}

struct ItemCase {
  std::string item;                // one {item}
  std::optional<ScriptItem> read;  // what it reads as; none: refused
};

// Every pointer form, with the same table of numbers.
std::vector<ItemCase> PointerCases() {
  struct Form {
    const char* name;
    Kind kind;
    bool primary;
  };
  const Form forms[] = {{"press", Kind::Press, true},     {"move", Kind::Move, true},
                        {"release", Kind::Release, true}, {"press2", Kind::Press, false},
                        {"move2", Kind::Move, false},     {"release2", Kind::Release, false}};
  std::vector<ItemCase> cases;
  for (const Form& f : forms) {
    const std::string n = f.name;
    const auto at = [&](float x, float y) { return Pointer(f.kind, x, y, f.primary); };
    const std::vector<ItemCase> table = {
        {"{" + n + " 300,50}", at(300, 50)},
        {"{" + n + " -12.5,+.25}", at(-12.5F, 0.25F)},
        {"{" + n + " 1000000000,-1000000000}", at(1e9F, -1e9F)},  // the bound itself
        {"{" + n + " 1000000000.5,0}", std::nullopt},             // just past it
        {"{" + n + " 0,-1000000001}", std::nullopt},
        {"{" + n + "}", std::nullopt},                 // no numbers
        {"{" + n + " }", std::nullopt},                // an empty one
        {"{" + n + " 300}", std::nullopt},             // one too few
        {"{" + n + " 300,50,7}", std::nullopt},        // one too many
        {"{" + n + " 300,50,7,8}", std::nullopt},
        {"{" + n + " 300,}", std::nullopt},            // an empty second
        {"{" + n + " ,50}", std::nullopt},             // an empty first
        {"{" + n + " 300,,50}", std::nullopt},
        {"{" + n + " 300,50,}", std::nullopt},         // a third, empty
        {"{" + n + "  300,50}", std::nullopt},         // a space is not part of a number
        {"{" + n + " 300, 50}", std::nullopt},
        {"{" + n + " 3e2,50}", std::nullopt},          // no exponents
        {"{" + n + " 300,50x}", std::nullopt},
        {"{" + n + " -,50}", std::nullopt},            // a sign alone
        {"{" + n + " .,50}", std::nullopt},            // a point alone
    };
    cases.insert(cases.end(), table.begin(), table.end());
  }
  return cases;
}

std::vector<ItemCase> SizeCases() {
  return {
      {"{size 640,400}", Area(640, 400)},
      {"{size 640,400,2}", Area(640, 400, 2, 2)},  // L is R unless given
      {"{size 640,400,2,1.5}", Area(640, 400, 2, 1.5F)},
      {"{size 0,0}", Area(0, 0)},
      {"{size 100000,100000}", Area(100000, 100000)},  // the largest area
      {"{size 100001,400}", std::nullopt},
      {"{size 640,100001}", std::nullopt},
      {"{size -1,400}", std::nullopt},
      {"{size 640,-1}", std::nullopt},
      {"{size 640.5,400}", std::nullopt},  // whole sizes only
      {"{size 640,400.5}", std::nullopt},
      {"{size 640,400,100,100}", Area(640, 400, 100, 100)},  // the largest scales
      {"{size 640,400,100.5}", std::nullopt},
      {"{size 640,400,100.0000001}", std::nullopt},  // past 100, though a float would round it to 100
      {"{size 640,400,1,100.5}", std::nullopt},
      {"{size 640,400,0}", std::nullopt},  // scales above 0
      {"{size 640,400,1,0}", std::nullopt},
      {"{size 640,400,-1}", std::nullopt},
      {"{size 640,400,0.0001}", Area(640, 400, 0.0001F, 0.0001F)},
      {"{size}", std::nullopt},  // too few numbers
      {"{size }", std::nullopt},
      {"{size 640}", std::nullopt},
      {"{size 640,400,1,1,1}", std::nullopt},  // one too many
      {"{size 640,400,}", std::nullopt},
      {"{size 640,,1}", std::nullopt},
  };
}

// The names that take no numbers, and the named keys.
std::vector<ItemCase> BareCases() {
  std::vector<ItemCase> cases;
  const std::pair<const char*, Kind> bare[] = {{"cancel", Kind::Cancel}, {"leave", Kind::Leave},
                                               {"back", Kind::Back},     {"forward", Kind::Forward},
                                               {"shape", Kind::Shape}};
  for (const auto& [name, kind] : bare) {
    const std::string n = name;
    cases.push_back({"{" + n + "}", Plain(kind)});
    cases.push_back({"{" + n + " }", std::nullopt});
    cases.push_back({"{" + n + " 1}", std::nullopt});
    cases.push_back({"{" + n + " 1,2}", std::nullopt});
  }
  const std::pair<const char*, Key> keys[] = {{"right", kKeyRight}, {"left", kKeyLeft}, {"up", kKeyUp},
                                              {"down", kKeyDown},   {"other", Key{'\x7f'}}, {"(", Key{'('}},
                                              {")", Key{')'}},      {"{", Key{'{'}}};
  for (const auto& [name, key] : keys) {
    const std::string n = name;
    cases.push_back({"{" + n + "}", KeyItem(key)});
    cases.push_back({"{" + n + " }", std::nullopt});
    cases.push_back({"{" + n + " 1}", std::nullopt});
  }
  for (const char* unknown : {"{}", "{ }", "{Right}", "{RIGHT}", "{rightt}", "{righ}", "{press2x 1,2}",
                              "{size2 640,400}", "{ press 1,2}", "{}}"}) {
    cases.push_back({unknown, std::nullopt});
  }
  return cases;
}

// An item alone, and after two keys: refused at its own position, the keys before it untouched.
void ExpectItem(const ItemCase& c) {
  SCOPED_TRACE(c.item);
  const ParsedScript alone = ParseKeyScript(c.item);
  const ParsedScript after = ParseKeyScript("12" + c.item);
  if (c.read) {
    ASSERT_FALSE(alone.error) << alone.error->message;
    ASSERT_EQ(alone.script->groups.size(), 1U);
    ASSERT_EQ(alone.script->groups[0].size(), 1U);
    EXPECT_EQ(alone.script->groups[0][0], *c.read);
    ASSERT_FALSE(after.error) << after.error->message;
    EXPECT_EQ(after.script->groups.size(), 3U);
    // Written back, it reads as the same item.
    const ParsedScript again = ParseKeyScript(ItemInScriptNotation(*c.read));
    ASSERT_FALSE(again.error) << ItemInScriptNotation(*c.read);
    EXPECT_EQ(again.script->groups.at(0).at(0), *c.read) << ItemInScriptNotation(*c.read);
  } else {
    EXPECT_FALSE(alone.script);
    ASSERT_TRUE(alone.error);
    EXPECT_EQ(alone.error->position, 1U) << alone.error->message;
    EXPECT_FALSE(alone.error->message.empty());
    ASSERT_TRUE(after.error);
    EXPECT_EQ(after.error->position, 3U) << after.error->message;
  }
}

TEST(KeyScriptItems, PointerFormsTakeExactlyTwoNumbersWithinTheirBounds) {
  for (const ItemCase& c : PointerCases()) ExpectItem(c);
}

TEST(KeyScriptItems, SizeTakesTwoToFourNumbersWithinTheirBounds) {
  for (const ItemCase& c : SizeCases()) ExpectItem(c);
}

TEST(KeyScriptItems, NamesWithoutNumbersTakeNone) {
  for (const ItemCase& c : BareCases()) ExpectItem(c);
}

TEST(KeyScriptItems, ANumberMayHaveTwoHundredCharactersNotMore) {
  const std::string longest = "0." + std::string(197, '0') + "5";  // 200 characters
  ASSERT_EQ(longest.size(), 200U);
  ExpectItem({"{press " + longest + ",50}", Pointer(Kind::Press, 0, 50)});
  ExpectItem({"{press 300," + longest + "}", Pointer(Kind::Press, 300, 0)});
  ExpectItem({"{press " + longest + "0,50}", std::nullopt});
  ExpectItem({"{size 640,400,1." + longest.substr(2) + "}", Area(640, 400, 1, 1)});
  // A scale above 0 too small for a float reads as none: refused as 0 is.
  ExpectItem({"{size 640,400," + longest + "}", std::nullopt});
  ExpectItem({"{size 640,400,1," + longest + "}", std::nullopt});
  ExpectItem({"{size 640,400,1" + longest + "}", std::nullopt});
}

TEST(KeyScriptItems, AnUnfinishedItemIsRefusedWhereItBegins) {
  struct Case {
    const char* script;
    std::size_t position;
  };
  const Case cases[] = {{"{press 300,50", 1}, {"12{right", 3}, {"1{", 2}, {"(1{)", 3}, {"{size 640,400", 1}};
  for (const Case& c : cases) {
    const ParsedScript parsed = ParseKeyScript(c.script);
    ASSERT_TRUE(parsed.error) << c.script;
    EXPECT_EQ(parsed.error->position, c.position) << c.script;
  }
}

TEST(KeysOnly, TheNamedKeysAndCharactersNothingElse) {
  struct Case {
    std::string text;
    std::vector<Key> keys;             // when read
    std::optional<std::size_t> error;  // the fault's position when refused
  };
  const std::vector<Case> cases = {
      {"", {}, std::nullopt},
      {"2{right}{up}1x", {Key{'2'}, kKeyRight, kKeyUp, Key{'1'}, Key{'x'}}, std::nullopt},
      {"{(}{)}{{}{other}", {Key{'('}, Key{')'}, Key{'{'}, Key{'\x7f'}}, std::nullopt},
      {"}", {Key{'}'}}, std::nullopt},
      {"2{right }", {}, 2},
      {"2{right 1}", {}, 2},
      {"2{}", {}, 2},
      {"2{ }", {}, 2},
      {"2{Right}", {}, 2},
      {"2{press 300,50}", {}, 2},
      {"2{size 640,400}", {}, 2},
      {"2{back}", {}, 2},
      {"2{cancel}", {}, 2},
      {"2(1)", {}, 2},
      {"21)", {}, 3},
      {"2{right", {}, 2},
      {"2\t", {}, 2},
      {"2\x7f", {}, 2},
      {"2\x80", {}, 2},
  };
  for (const Case& c : cases) {
    const ParsedKeys parsed = ParseKeys(c.text);
    if (!c.error) {
      EXPECT_FALSE(parsed.error) << c.text << ": " << parsed.error->message;
      EXPECT_EQ(parsed.keys, c.keys) << c.text;
    } else {
      ASSERT_TRUE(parsed.error) << c.text;
      EXPECT_EQ(parsed.error->position, *c.error) << c.text;
      EXPECT_TRUE(parsed.keys.empty()) << c.text;
    }
  }
}

// An error quotes at most kQuotedNameMost bytes of a bad name, whatever its length, and never a
// byte that is no printable character.
TEST(KeyScriptErrors, QuoteAFewDozenCharactersOfABadNameAtMost) {
  const std::string edge(kQuotedNameMost, 'q');
  struct Case {
    std::string script;
    std::string quoted;  // what the message shows of the name
  };
  const Case cases[] = {
      {"{foo}", "{foo}"},
      {"{" + edge + "}", "{" + edge + "}"},                              // at the bound: whole
      {"{" + edge + "r}", "{" + edge + "..."},                            // one past: cut
      {"{" + std::string(1000000, '{') + "}", "{" + std::string(kQuotedNameMost, '{') + "..."},
      {"{a\x1b[2Jb}", "{a\\x1B[2Jb}"},                                   // an escape shown, not sent
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = ParseKeyScript(c.script);
    ASSERT_TRUE(parsed.error);
    const std::string& message = parsed.error->message;
    EXPECT_NE(message.find("unknown name " + c.quoted), std::string::npos) << message.substr(0, 200);
    EXPECT_EQ(message.find(c.quoted + "r"), std::string::npos) << message.substr(0, 200);
    EXPECT_LT(message.size(), 400U);
    for (char m : message) EXPECT_TRUE(m >= 0x20 && m <= 0x7E) << message.substr(0, 200);
  }
  // Every way a megabyte can be malformed gives a short message, in both readers.
  for (const std::string& script :
       {std::string(1000000, '{'), std::string(1000000, '{') + "}", std::string(1000000, '('),
        "(" + std::string(1000000, 'x'), std::string(1000000, 'x') + ")", "{press " + std::string(1000000, '1') + "}",
        "{size " + std::string(1000000, ',') + "}", "{back " + std::string(1000000, 'b') + "}"}) {
    const ParsedScript parsed = ParseKeyScript(script);
    ASSERT_TRUE(parsed.error) << script.substr(0, 40);
    EXPECT_LT(parsed.error->message.size(), 400U) << script.substr(0, 40);
    const ParsedKeys keys = ParseKeys(script);
    ASSERT_TRUE(keys.error) << script.substr(0, 40);
    EXPECT_LT(keys.error->message.size(), 400U) << script.substr(0, 40);
  }
}

}  // namespace
}  // namespace gaikaku
