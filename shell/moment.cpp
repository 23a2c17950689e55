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
  // The dry run in ParseMoment does not get this far: once the moment's keys are read,
  // Program::WaitForKey throws ReplayDone before it asks its front end.
  std::optional<RunEnd> WaitForKey(const ProgramView& /*view*/, KeyQueue& /*keys*/) override {
    return RunEnd::InputUsedUp;
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }
};

// The result holds no keys, only the refusal and its English text, which must be made before the
// refusal is moved away.
ParsedMoment Refused(MomentRefusal refusal) {
  ParsedMoment moment;
  moment.error = refusal.English();
  moment.refusal = std::move(refusal);
  return moment;
}

}  // namespace

std::string MomentRefusal::English() const {
  switch (kind) {
    case Kind::Notation:
      // A Notation refusal without its details leaves the switch and gets the general sentence
      // below, as CannotRun does.
      if (!notation) break;
      return "position " + IntegerText(static_cast<std::int64_t>(notation->position)) + ": " + notation->message;
    case Kind::TooManyKeys:
      return "too many keys: at most " + IntegerText(kMomentKeysMost);
    case Kind::EndsProgram:
      return std::string(Program::kStartEndsProgram);
    case Kind::CannotRun:
      break;
    case Kind::NoScript:
      return "needs a key script";
  }
  return std::string(Program::kStartCannotRun);
}

std::string MomentRefusal::Japanese() const {
  switch (kind) {
    case Kind::Notation:
      if (!notation) break;
      return ScriptErrorJapanese(*notation);
    case Kind::TooManyKeys:
      // Unlike the English text, this one also tells how many keys came, so whoever makes a
      // TooManyKeys refusal must fill in `count`.
      return "キーが " + IntegerText(static_cast<std::int64_t>(count)) + " 個あります。場面のキーは " +
             IntegerText(kMomentKeysMost) + " 個までです";
    case Kind::EndsProgram:
      return "終わりの問いに 1 と答えるキーがあり、プログラムが終わってしまいます";
    case Kind::CannotRun:
      break;
    case Kind::NoScript:
      return "--keys の後にキーが書かれていません";
  }
  return "このキーでは場面を開けません";
}

std::optional<MomentRefusal> StartMoment(Program& program, std::span<const Key> keys) {
  // This limit of 20000 lies below the history's 131072 keys, so StartAt's own "too many keys"
  // error cannot come up here.
  if (keys.size() > kMomentKeysMost) {
    return MomentRefusal{.kind = MomentRefusal::Kind::TooManyKeys, .count = keys.size()};
  }
  const std::optional<std::string> error = program.StartAt(keys);
  if (!error) return std::nullopt;
  // StartAt tells its reasons apart only by their text, so the kind is found by comparing with the
  // constant it returns; any other error counts as CannotRun.
  return MomentRefusal{.kind = *error == Program::kStartEndsProgram ? MomentRefusal::Kind::EndsProgram
                                                                   : MomentRefusal::Kind::CannotRun};
}

ParsedMoment ParseMoment(std::string_view script, bool check) {
  ParsedKeys parsed = ParseKeys(script);
  if (parsed.error) return Refused({.kind = MomentRefusal::Kind::Notation, .notation = std::move(parsed.error)});
  // Tested here as well as in StartMoment, because with `check` false the function returns before
  // StartMoment is called.
  if (parsed.keys.size() > kMomentKeysMost) {
    return Refused({.kind = MomentRefusal::Kind::TooManyKeys, .count = parsed.keys.size()});
  }
  ParsedMoment moment;
  moment.keys = std::move(parsed.keys);
  if (!check) return moment;
  NoKeys none;
  auto program = std::make_unique<Program>(none);
  // The program serves only for this answer and is dropped on return. An empty script passes,
  // since StartAt accepts no keys without running anything.
  if (auto refusal = StartMoment(*program, moment.keys)) return Refused(std::move(*refusal));
  return moment;
}

std::string MomentScript(std::span<const Key> keys) {
  std::string script;
  // The notations are joined with nothing between them; no keys give an empty script.
  for (Key key : keys) script += KeyInScriptNotation(key);
  return script;
}

}  // namespace gaikaku
