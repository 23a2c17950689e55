// libFuzzer target: arbitrary bytes as the texts the program reads from outside (a key script,
// a keys file, a --keys moment, a page link's #keys=), through the three readers, with what
// each promises checked:
//
//   ParseKeyScript  a refused text names a position within it and tells why in a short line of
//                   printable characters; a read one, written back item by item, reads as the
//                   same script.
//   ParseKeys       the same for keys alone; what it reads, ParseKeyScript reads as the same
//                   keys one at a wait, and MomentScript writes back as the same text's keys.
//   ParseMoment     a moment it accepts has at most kMomentKeysMost keys, and the program
//                   started at it (Program::StartAt) is the program that read those keys one
//                   by one: the same state, phase, picture and keys; a step back and one forward
//                   from there is that moment again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frontend.h"
#include "console/key_script.h"
#include "shell/moment.h"
#include "shell/program.h"

namespace gaikaku {
namespace {

// Longer than any message a reader gives, however long the text it refuses.
constexpr std::size_t kLongestMessage = 400;

void CheckError(const ScriptError& error, std::size_t textSize) {
  if (error.position < 1 || error.position > textSize) __builtin_trap();
  if (error.message.empty() || error.message.size() > kLongestMessage) __builtin_trap();
  for (char c : error.message) {
    if (c < 0x20 || c > 0x7e) __builtin_trap();
  }
}

// A script as the notation writes it: one item alone, a group of any other count in ( ).
std::string ScriptText(const KeyScript& script) {
  std::string text;
  for (const ScriptGroup& group : script.groups) {
    if (group.size() != 1) text += '(';
    for (const ScriptItem& item : group) text += ItemInScriptNotation(item);
    if (group.size() != 1) text += ')';
  }
  return text;
}

void CheckScript(std::string_view text) {
  const ParsedScript parsed = ParseKeyScript(text);
  if (parsed.error) {
    if (parsed.script) __builtin_trap();
    CheckError(*parsed.error, text.size());
    return;
  }
  if (!parsed.script) __builtin_trap();
  const ParsedScript again = ParseKeyScript(ScriptText(*parsed.script));
  if (again.error || again.script->groups != parsed.script->groups) __builtin_trap();
}

void CheckKeys(std::string_view text) {
  const ParsedKeys parsed = ParseKeys(text);
  if (parsed.error) {
    if (!parsed.keys.empty()) __builtin_trap();
    CheckError(*parsed.error, text.size());
    return;
  }
  const ParsedScript script = ParseKeyScript(text);
  if (script.error || script.script->groups.size() != parsed.keys.size()) __builtin_trap();
  for (std::size_t i = 0; i < parsed.keys.size(); ++i) {
    const ScriptGroup& group = script.script->groups[i];
    if (group.size() != 1 || group[0].kind != ScriptItem::Kind::Key || group[0].key != parsed.keys[i]) {
      __builtin_trap();
    }
  }
  const ParsedKeys again = ParseKeys(MomentScript(parsed.keys));
  if (again.error || again.keys != parsed.keys) __builtin_trap();
}

// Hands the program its keys one at a wait, then the steps, then stops.
class Feed final : public Frontend {
 public:
  std::vector<Key> keys;
  std::vector<HistoryRequest> steps;

  std::optional<RunEnd> WaitForKey(const ProgramView& /*view*/, KeyQueue& queue) override {
    if (nextKey_ < keys.size()) {
      queue.Push(keys[nextKey_++]);
      return std::nullopt;
    }
    if (nextStep_ < steps.size()) {
      step_ = steps[nextStep_++];
      return std::nullopt;
    }
    return RunEnd::InputUsedUp;
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& /*queue*/) override { return std::nullopt; }
  std::optional<HistoryRequest> TakeHistoryRequest() override {
    std::optional<HistoryRequest> step = step_;
    step_.reset();
    return step;
  }

 private:
  std::size_t nextKey_ = 0;
  std::size_t nextStep_ = 0;
  std::optional<HistoryRequest> step_;
};

// Every field alike, bit for bit; the bytes between fields are no field.
bool SameState(const LessonState& a, const LessonState& b) {
  for (const NamedField& f : kNumberFields) {
    if (std::memcmp(&(a.*f.field), &(b.*f.field), sizeof(float)) != 0) return false;
  }
  return a.A == b.A;
}

struct Run {
  std::unique_ptr<Feed> feed = std::make_unique<Feed>();
  std::unique_ptr<Program> program = std::make_unique<Program>(*feed);
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();

  void Finish() {
    if (program->Run() != RunEnd::InputUsedUp) __builtin_trap();  // a moment is never the end
    program->screen().Compose(*frame);
  }
};

bool SameMoment(const Run& a, const Run& b) {
  const auto keysA = a.program->MomentKeys();
  const auto keysB = b.program->MomentKeys();
  return SameState(a.program->state(), b.program->state()) &&
         a.program->phase().phase == b.program->phase().phase && keysA.size() == keysB.size() &&
         std::equal(keysA.begin(), keysA.end(), keysB.begin()) && *a.frame == *b.frame;
}

void CheckMoment(std::string_view text) {
  const ParsedMoment moment = ParseMoment(text);
  if (moment.error) {
    if (!moment.keys.empty() || moment.error->size() > kLongestMessage) __builtin_trap();
    return;
  }
  if (moment.keys.size() > kMomentKeysMost) __builtin_trap();
  // Started at the moment, and the same keys read one by one.
  Run started;
  if (started.program->StartAt(moment.keys)) __builtin_trap();  // ParseMoment ran the same check
  started.Finish();
  Run typed;
  typed.feed->keys = moment.keys;
  typed.Finish();
  if (!SameMoment(started, typed)) __builtin_trap();
  const auto keys = started.program->MomentKeys();
  if (keys.size() != moment.keys.size() || !std::equal(keys.begin(), keys.end(), moment.keys.begin())) {
    __builtin_trap();
  }
  // From the moment, one back and one forward again.
  if (moment.keys.empty()) return;
  Run stepped;
  stepped.feed->steps = {{HistoryRequest::Move::Back, 1}, {HistoryRequest::Move::Forward, 1}};
  if (stepped.program->StartAt(moment.keys)) __builtin_trap();
  stepped.Finish();
  if (!SameMoment(stepped, typed)) __builtin_trap();
}

}  // namespace
}  // namespace gaikaku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gaikaku;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckScript(text);
  CheckKeys(text);
  CheckMoment(text);
  return 0;
}
