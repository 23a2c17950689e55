// The key-script notation's plain characters: each printable ASCII character is one key, and a
// byte outside that range is refused at its own position, wherever it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/key_script.h"

namespace gaikaku {
namespace {

struct PlainCharacter {
  char byte;
  bool accepted;
};

void PrintTo(const PlainCharacter& c, std::ostream* os) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c.byte)));
  *os << hex;
}

// Where the character stands: alone, after two keys, inside a group after one key.
struct Placement {
  std::string script;
  std::size_t position;          // 1-based place of the character
  std::vector<std::vector<Key>> groups;  // the script's groups when the character is a key
};

std::vector<std::vector<Key>> KeysOf(const KeyScript& script) {
  std::vector<std::vector<Key>> groups;
  for (const ScriptGroup& group : script.groups) {
    std::vector<Key>& keys = groups.emplace_back();
    for (const ScriptItem& item : group) {
      EXPECT_EQ(item.kind, ScriptItem::Kind::Key);
      keys.push_back(item.key);
    }
  }
  return groups;
}

std::vector<Placement> PlacementsOf(char c) {
  const Key k{c};
  return {
      {std::string(1, c), 1, {{k}}},
      {"12" + std::string(1, c), 3, {{Key{'1'}}, {Key{'2'}}, {k}}},
      {"(1" + std::string(1, c) + ")", 3, {{Key{'1'}, k}}},
  };
}

class KeyScriptPlainCharacterTest : public ::testing::TestWithParam<PlainCharacter> {};

TEST_P(KeyScriptPlainCharacterTest, IsOneKeyOrRefusedAtItsPosition) {
  const PlainCharacter& c = GetParam();
  for (const Placement& p : PlacementsOf(c.byte)) {
    SCOPED_TRACE(p.script);
    const ParsedScript parsed = ParseKeyScript(p.script);
    if (c.accepted) {
      ASSERT_FALSE(parsed.error.has_value()) << parsed.error->message;
      ASSERT_TRUE(parsed.script.has_value());
      EXPECT_EQ(KeysOf(*parsed.script), p.groups);
    } else {
      EXPECT_FALSE(parsed.script.has_value());
      ASSERT_TRUE(parsed.error.has_value());
      EXPECT_EQ(parsed.error->position, p.position);
      EXPECT_FALSE(parsed.error->message.empty());
    }
  }
}

// The ends of the printable range and the bytes just outside it.
INSTANTIATE_TEST_SUITE_P(RangeEnds, KeyScriptPlainCharacterTest,
                         ::testing::Values(PlainCharacter{'\x00', false}, PlainCharacter{'\x1f', false},
                                           PlainCharacter{' ', true}, PlainCharacter{'~', true},
                                           PlainCharacter{'\x7f', false}, PlainCharacter{'\x80', false},
                                           PlainCharacter{'\xff', false}));

}  // namespace
}  // namespace gaikaku
