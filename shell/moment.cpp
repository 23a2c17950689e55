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

ParsedMoment ParseMoment(std::string_view script, bool check) {
  ParsedMoment moment;
  ParsedKeys parsed = ParseKeys(script);
  if (parsed.error) {
    moment.error = "position " + IntegerText(static_cast<std::int64_t>(parsed.error->position)) + ": " +
                   parsed.error->message;
    return moment;
  }
  if (parsed.keys.size() > kMomentKeysMost) {
    moment.error = "too many keys: at most " + IntegerText(kMomentKeysMost);
    return moment;
  }
  moment.keys = std::move(parsed.keys);
  if (!check) return moment;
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
