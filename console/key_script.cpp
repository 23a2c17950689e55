// Parsing key scripts and writing keys and window events back in their notation.
#include "console/key_script.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "console/number_text.h"

namespace gaikaku {

namespace {

// Pairs the text between the braces with the key it stands for. The one table serves both reading
// (FindNamedKey) and writing (KeyInScriptNotation), so an entry added here works in both
// directions.
struct NamedKey {
  std::string_view name;
  Key key;
};

// The last three entries exist because a bare "(", ")" or "{" has a meaning of its own in a
// script. A bare "}" needs no entry: outside a name both parsers take it as an ordinary key.
constexpr std::array<NamedKey, 8> kNamedKeys = {{
    {"right", kKeyRight},
    {"left", kKeyLeft},
    {"up", kKeyUp},
    {"down", kKeyDown},
    {"other", Key{'\x7f'}},
    {"(", Key{'('}},
    {")", Key{')'}},
    {"{", Key{'{'}},
}};

using Kind = ScriptItem::Kind;

// A name with the kind it gives and the value for the item's primary flag; the names ending in 2
// share a kind with the plain ones and differ only in that flag.
struct NamedEvent {
  std::string_view name;
  Kind kind;
  bool primary;
};

// "size" is absent because it alone takes two to four numbers; NamedItem and NamesAnEvent each
// test for it by hand.
constexpr std::array<NamedEvent, 11> kNamedEvents = {{
    {"press", Kind::Press, true},
    {"move", Kind::Move, true},
    {"release", Kind::Release, true},
    {"press2", Kind::Press, false},
    {"move2", Kind::Move, false},
    {"release2", Kind::Release, false},
    {"cancel", Kind::Cancel, true},
    {"leave", Kind::Leave, true},
    {"back", Kind::Back, true},
    {"forward", Kind::Forward, true},
    {"shape", Kind::Shape, true},
}};

// Matches the whole text exactly, so "right " with a trailing space is not found. The pointer
// leads into the constant table and stays valid for the whole run.
const NamedKey* FindNamedKey(std::string_view name) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) return &named;
  }
  return nullptr;
}

// A name as a message quotes it: its first kQuotedNameMost bytes and "..." when there are more
// (a script of a megabyte stays out of the message), a byte outside printable ASCII as \xNN.
std::string QuotedName(std::string_view name) {
  std::string quoted;
  for (std::size_t i = 0; i < name.size() && i < kQuotedNameMost; ++i) {
    // Unsigned, so that a byte such as 0xE3 compares as 227 and its high half indexes kHex at 14;
    // a negative char would index outside the digits.
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x20 && byte <= 0x7E) {
      quoted += name[i];
    } else {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    }
  }
  if (name.size() > kQuotedNameMost) quoted += "...";
  return quoted;
}

// Turns a 0-based index into the 1-based position people read, and returns a result with an error
// and no script.
ParsedScript Fail(std::size_t index, std::string message, ScriptFault fault, std::string item) {
  return {std::nullopt, ScriptError{index + 1, std::move(message), fault, std::move(item)}};
}

// A {name} as an error quotes it.
std::string QuotedItem(std::string_view inside) { return "{" + QuotedName(inside) + "}"; }

// Whether a {name} (its part before a space) names a window event or a step.
bool NamesAnEvent(std::string_view inside) {
  // Without a space, find gives npos and substr keeps the whole text, so "{back}" and "{press
  // 3,4}" are both recognised by their first word. The numbers are not looked at.
  const std::string_view name = inside.substr(0, inside.find(' '));
  if (name == "size") return true;
  for (const NamedEvent& event : kNamedEvents) {
    if (event.name == name) return true;
  }
  return false;
}

// Numbers separated by commas: decimals with an optional sign and fraction, nothing else.
std::optional<std::vector<double>> Numbers(std::string_view text) {
  std::vector<double> numbers;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    // Bounds the length of text handed to ReadDecimal; a longer part is refused even if it is a
    // well-formed number.
    if (part.size() > 200) return std::nullopt;
    const std::optional<double> value = ReadDecimal(part);
    if (!value) return std::nullopt;
    numbers.push_back(*value);
    if (comma == std::string_view::npos) return numbers;
    text.remove_prefix(comma + 1);
  }
}

// The item named inside { }, or an error message.
std::optional<ScriptItem> NamedItem(std::string_view inside, std::string& error, ScriptFault& fault) {
  // Set first because every failure before the final fall-through concerns the arguments; only
  // that last path changes it to UnknownName. On success the caller ignores it.
  fault = ScriptFault::BadNumbers;
  // Keys are matched on the whole inside, before any split at a space, so "{right 3}" is not a key
  // and ends as an unknown name.
  if (const NamedKey* named = FindNamedKey(inside)) {
    ScriptItem item;
    item.key = named->key;
    return item;
  }
  const std::size_t space = inside.find(' ');
  const std::string_view name = inside.substr(0, space);
  // "press 300,50" splits into the name "press" and the arguments "300,50".
  const std::string_view args = space == std::string_view::npos ? "" : inside.substr(space + 1);
  if (name == "size") {
    const auto n = Numbers(args);
    if (!n || n->size() < 2 || n->size() > 4) {
      error = "{size W,H} needs two to four numbers";
      return std::nullopt;
    }
    const double width = (*n)[0];
    const double height = (*n)[1];
    const double perUnit = n->size() > 2 ? (*n)[2] : 1;
    // Omitted scales default in a chain: "800,600" gives 1 and 1, "800,600,2" gives 2 and 2, and
    // "800,600,2,3" gives 2 and 3.
    const double perLogical = n->size() > 3 ? (*n)[3] : perUnit;
    // A scale is above 0 as the item holds it: a decimal too small for a float would read as 0.
    const auto above0 = [](double scale) { return static_cast<float>(scale) > 0; };
    // These checks must come before the casts below: they make the sizes whole and small enough
    // for an int. A size of 0 is accepted, a scale of 0 is not.
    if (width < 0 || height < 0 || width > 100000 || height > 100000 || width != std::floor(width) ||
        height != std::floor(height) || !above0(perUnit) || !above0(perLogical) || perUnit > 100 ||
        perLogical > 100) {
      error = "{size W,H,R,L}: whole sizes up to 100000, scales above 0 and up to 100";
      return std::nullopt;
    }
    ScriptItem item;
    item.kind = Kind::Size;
    item.width = static_cast<int>(width);
    item.height = static_cast<int>(height);
    item.devicePerUnit = static_cast<float>(perUnit);
    item.devicePerLogical = static_cast<float>(perLogical);
    return item;
  }
  for (const NamedEvent& event : kNamedEvents) {
    if (event.name != name) continue;
    ScriptItem item;
    item.kind = event.kind;
    item.primary = event.primary;
    if (event.kind != Kind::Press && event.kind != Kind::Move && event.kind != Kind::Release) {
      // The test on the space also refuses "{back }", whose argument text is empty.
      if (!args.empty() || space != std::string_view::npos) {
        error = "{" + std::string(name) + "} takes no numbers";
        return std::nullopt;
      }
      return item;
    }
    const auto n = Numbers(args);
    // The bound of 1e9 applies to both signs and is checked on the doubles, before they are
    // narrowed to float.
    if (!n || n->size() != 2 || std::abs((*n)[0]) > 1e9 || std::abs((*n)[1]) > 1e9) {
      error = "{" + std::string(name) + " X,Y} needs two numbers (at most 1e9 from 0)";
      return std::nullopt;
    }
    item.x = static_cast<float>((*n)[0]);
    item.y = static_cast<float>((*n)[1]);
    return item;
  }
  fault = ScriptFault::UnknownName;
  // The list of names is written out by hand, so a change to either table or to "size" has to be
  // repeated here.
  error = "unknown name {" + QuotedName(inside) +
          "} (known: {right} {left} {up} {down} {other} {(} {)} {{} {press X,Y} {move X,Y} "
          "{release X,Y} {press2 X,Y} {move2 X,Y} {release2 X,Y} {cancel} {leave} {size W,H} "
          "{back} {forward} {shape})";
  return std::nullopt;
}

}  // namespace

// Reads left to right and stops at the first fault, returning either a script or an error, never
// both. "12(1x)" gives three groups: 1, 2, and 1 with x.
ParsedScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  // Keeps the position as well as the open state, so that an unclosed group can be reported where
  // it began.
  std::optional<std::size_t> group_start;  // index of the open '(' while inside a group
  ScriptGroup group;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    ScriptItem item;
    if (c == '(') {
      if (group_start) return Fail(i, "'(' inside a group that is already open", ScriptFault::GroupInGroup, "(");
      group_start = i;
      ++i;
      continue;
    }
    if (c == ')') {
      if (!group_start) return Fail(i, "')' without a matching '('", ScriptFault::UnopenedGroup, ")");
      script.groups.push_back(std::move(group));
      // A moved-from vector has no specified contents, so it is reset before the next group uses
      // it. "()" adds an empty group.
      group = {};
      group_start.reset();
      ++i;
      continue;
    }
    if (c == '{') {
      // Consuming everything up to the closing brace here keeps the parenthesis in "{(}" from
      // reaching the group branches above.
      const std::size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) {
        return Fail(i, "'{' without a closing '}'", ScriptFault::UnclosedName, "{");
      }
      std::string error;
      ScriptFault fault{};
      const std::string_view inside = text.substr(i + 1, close - i - 1);
      const auto named = NamedItem(inside, error, fault);
      if (!named) return Fail(i, error, fault, QuotedItem(inside));
      item = *named;
      i = close + 1;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte > 0x7E) {
        return Fail(i, "not a printable ASCII character (code " + IntegerText(byte) + ")",
                    ScriptFault::NotPrintable, QuotedName(text.substr(i, 1)));
      }
      item.key = Key{c};
      ++i;
    }
    if (group_start) {
      group.push_back(item);
    } else {
      // Outside parentheses each item becomes a group of its own, and so arrives at a separate
      // wait.
      script.groups.push_back(ScriptGroup{item});
    }
  }
  // Points at the opening parenthesis, not the end of the text: "12(x" reports position 3.
  if (group_start) return Fail(*group_start, "'(' without a matching ')'", ScriptFault::UnclosedGroup, "(");
  return {std::move(script), std::nullopt};
}

ParsedKeys ParseKeys(std::string_view text) {
  ParsedKeys parsed;
  // Drops the keys already read, so a failed result never holds part of a script.
  const auto fail = [&](std::size_t index, std::string_view message, ScriptFault fault, std::string item) {
    parsed.keys.clear();
    parsed.error = ScriptError{index + 1, std::string(message), fault, std::move(item)};
    return parsed;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(' || c == ')') return fail(i, "keys only, one at a time: no ( )", ScriptFault::NotAKey, std::string(1, c));
    if (c == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) {
        return fail(i, "'{' without a closing '}'", ScriptFault::UnclosedName, "{");
      }
      const std::string_view name = text.substr(i + 1, close - i - 1);
      const NamedKey* found = FindNamedKey(name);
      // Separates a real name that is no key from a misspelling: "{press 3,4}" is NotAKey,
      // "{lefft}" is UnknownName.
      if (found == nullptr && NamesAnEvent(name)) {
        return fail(i, "keys only: {right} {left} {up} {down} {other} {(} {)} {{} (no window events or steps)",
                    ScriptFault::NotAKey, QuotedItem(name));
      }
      if (found == nullptr) {
        return fail(i, "unknown key {" + QuotedName(name) + "} (keys only: {right} {left} {up} {down} {other} {(} {)} {{})",
                    ScriptFault::UnknownName, QuotedItem(name));
      }
      parsed.keys.push_back(found->key);
      i = close + 1;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) {
      return fail(i, "not a printable ASCII character", ScriptFault::NotPrintable, QuotedName(text.substr(i, 1)));
    }
    parsed.keys.push_back(Key{c});
    ++i;
  }
  return parsed;
}

std::string ScriptErrorJapanese(const ScriptError& error) {
  // The shared opening of every message, position first and then the refused item; each case adds
  // only the ending for its fault.
  const std::string at = IntegerText(static_cast<std::int64_t>(error.position)) + " 文字目の " + error.item;
  switch (error.fault) {
    case ScriptFault::UnknownName:
      return at + " は、知らないキーの名前です";
    case ScriptFault::BadNumbers:
      return at + " は、数の書き方が違います";
    case ScriptFault::UnclosedName:
      return at + " を閉じる } がありません";
    case ScriptFault::NotPrintable:
      return at + " は、使えない文字です (半角の英数字と記号だけが使えます)";
    case ScriptFault::GroupInGroup:
      return at + " は、開いたままの ( の中にあります";
    case ScriptFault::UnopenedGroup:
      return at + " に、対になる ( がありません";
    case ScriptFault::UnclosedGroup:
      return at + " を閉じる ) がありません";
    case ScriptFault::NotAKey:
      return at + " は、キーではありません (場面はキーだけを一つずつ書きます)";
  }
  return at;
}

std::string KeyInScriptNotation(Key key) {
  // The table is searched first, so "(" is written "{(}" and not as a bare character that would
  // open a group.
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return "{" + std::string(named.name) + "}";
  }
  const auto code = static_cast<unsigned char>(key.code());
  // The empty key gives empty text; a code outside printable ASCII with no name of its own is
  // written "{other}".
  if (key.empty() || code < 0x20 || code > 0x7e) return key.empty() ? std::string() : "{other}";
  return std::string(1, key.code());
}

std::string ItemInScriptNotation(const ScriptItem& item) {
  // Writes the pointer events, adding "2" to the name when the item is not primary, as in "{press2
  // 300,50}".
  const auto point = [&](std::string_view name) {
    return "{" + std::string(name) + (item.primary ? "" : "2") + " " + FloatText(item.x) + "," +
           FloatText(item.y) + "}";
  };
  switch (item.kind) {
    case Kind::Key:
      return KeyInScriptNotation(item.key);
    case Kind::Press:
      return point("press");
    case Kind::Move:
      return point("move");
    case Kind::Release:
      return point("release");
    case Kind::Cancel:
      return "{cancel}";
    case Kind::Leave:
      return "{leave}";
    case Kind::Back:
      return "{back}";
    case Kind::Forward:
      return "{forward}";
    case Kind::Shape:
      return "{shape}";
    case Kind::Size: {
      std::string text = "{size " + IntegerText(item.width) + "," + IntegerText(item.height);
      // Scales are positional, so the third number is also written when only the fourth is needed:
      // scales 1 and 1 give "{size 800,600}", 2 and 2 add ",2", and 1 and 2 add ",1,2".
      if (item.devicePerUnit != 1 || item.devicePerLogical != item.devicePerUnit) {
        text += "," + FloatText(item.devicePerUnit);
      }
      if (item.devicePerLogical != item.devicePerUnit) text += "," + FloatText(item.devicePerLogical);
      return text + "}";
    }
  }
  return {};
}

}  // namespace gaikaku
