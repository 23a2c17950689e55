// Reading a prepared moment's keys and checking that they lead to a moment of the lesson.
#include "shell/moment.h"

#include <memory>

#include "console/number_text.h"

#include "console/key_script.h"
#include "shell/program.h"

namespace gaikaku {

namespace {

// A front end that never has a key: the dry run of a moment needs none beyond its own.
class NoKeys final : public Frontend {
 public:
  std::optional<RunEnd> WaitForKey(const ProgramView& /*view*/, KeyQueue& /*keys*/) override {
    return RunEnd::InputUsedUp;
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }
};

}  // namespace

ParsedMoment ParseMoment(std::string_view script) {
  ParsedMoment moment;
  const ParsedScript parsed = ParseKeyScript(script);
  if (parsed.error) {
    moment.error = "position " + IntegerText(static_cast<std::int64_t>(parsed.error->position)) + ": " + parsed.error->message;
    return moment;
  }
  for (const ScriptGroup& group : parsed.script->groups) {
    if (group.size() != 1 || group[0].kind != ScriptItem::Kind::Key) {
      moment.error = "a moment is keys only, one at a time: no ( ), pointer events or steps";
      moment.keys.clear();
      return moment;
    }
    if (moment.keys.size() == kMomentKeysMost) {
      moment.error = "too many keys: at most " + IntegerText(kMomentKeysMost);
      moment.keys.clear();
      return moment;
    }
    moment.keys.push_back(group[0].key);
  }
  NoKeys none;
  auto program = std::make_unique<Program>(none);
  if (auto error = program->StartAt(moment.keys)) {
    moment.error = std::move(error);
    moment.keys.clear();
  }
  return moment;
}

std::string MomentScript(std::span<const Key> keys) {
  std::string script;
  for (Key key : keys) script += KeyInScriptNotation(key);
  return script;
}

}  // namespace gaikaku
