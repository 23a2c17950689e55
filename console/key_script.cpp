// Parsing key scripts and writing keys back in their notation.
#include "console/key_script.h"

#include <array>

namespace gaikaku {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

constexpr std::array<NamedKey, 4> kNamedKeys = {{
    {"right", kKeyRight},
    {"left", kKeyLeft},
    {"up", kKeyUp},
    {"down", kKeyDown},
}};

ParsedScript Fail(std::size_t index, std::string message) {
  return {std::nullopt, ScriptError{index + 1, std::move(message)}};
}

}  // namespace

ParsedScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  std::optional<std::size_t> group_start;  // index of the open '(' while inside a group
  KeyGroup group;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    Key key;
    if (c == '(') {
      if (group_start) return Fail(i, "'(' inside a group that is already open");
      group_start = i;
      ++i;
      continue;
    }
    if (c == ')') {
      if (!group_start) return Fail(i, "')' without a matching '('");
      script.groups.push_back(std::move(group));
      group = {};
      group_start.reset();
      ++i;
      continue;
    }
    if (c == '{') {
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) return Fail(i, "'{' without a closing '}'");
      const std::string_view name = text.substr(i + 1, close - i - 1);
      bool found = false;
      for (const NamedKey& named : kNamedKeys) {
        if (named.name == name) {
          key = named.key;
          found = true;
        }
      }
      if (!found) {
        return Fail(i, "unknown key name {" + std::string(name) +
                           "} (known: {right} {left} {up} {down})");
      }
      i = close + 1;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte > 0x7E) {
        return Fail(i, "not a printable ASCII character (code " + std::to_string(byte) + ")");
      }
      key = Key{c};
      ++i;
    }
    if (group_start) {
      group.push_back(key);
    } else {
      script.groups.push_back(KeyGroup{key});
    }
  }
  if (group_start) return Fail(*group_start, "'(' without a matching ')'");
  return {std::move(script), std::nullopt};
}

std::string KeyInScriptNotation(Key key) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return "{" + std::string(named.name) + "}";
  }
  return key.empty() ? std::string() : std::string(1, key.code());
}

}  // namespace gaikaku
