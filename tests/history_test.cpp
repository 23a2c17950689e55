// Back and forth through a run's history: every moment a step reaches is exactly the moment the
// same keys give without any step, picture, text and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "replay/replay_frontend.h"
#include "shell/program.h"

namespace gaikaku {
namespace {

struct Moment {
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();
  LessonState state{};
  RunEnd end = RunEnd::InputUsedUp;
  Phase phase = Phase::Menu;
  std::vector<Key> keys;  // the history up to the moment shown
};

Moment RunScript(std::string_view script) {
  ParsedScript parsed = ParseKeyScript(script);
  if (parsed.error) throw std::invalid_argument(parsed.error->message);
  ReplayFrontend frontend(std::move(*parsed.script));
  auto program = std::make_unique<Program>(frontend);
  Moment m;
  m.end = program->Run();
  program->screen().Compose(*m.frame);
  m.state = program->state();
  m.phase = program->phase().phase;
  m.keys.assign(program->MomentKeys().begin(), program->MomentKeys().end());
  return m;
}

void ExpectSameMoment(const Moment& a, const Moment& b, const std::string& what) {
  EXPECT_EQ(a.end, b.end) << what;
  EXPECT_EQ(a.phase, b.phase) << what;
  EXPECT_EQ(std::memcmp(&a.state, &b.state, sizeof a.state), 0) << what;
  EXPECT_TRUE(*a.frame == *b.frame) << what << ": the pictures differ";
  EXPECT_EQ(a.keys, b.keys) << what;
}

TEST(History, EveryStepReachesTheMomentOfItsKeys) {
  struct Case {
    const char* with;     // keys and steps
    const char* without;  // the keys of the moment reached
  };
  const Case cases[] = {
      {"2{right}{right}{back}", "2{right}"},                                  // edits, one back
      {"2{right}{down}{down}{back}{back}{back}", "2"},                        // back over all edits
      {"2{back}", ""},                                                        // from a lesson to the menu
      {"{back}{back}", ""},                                                   // nothing before the menu
      {"2{right}{right}{back}{back}{forward}", "2{right}"},                   // forward after back
      {"2{right}{back}{forward}{forward}", "2{right}"},                       // nothing ahead
      {"2{right}{right}{back}{back}{left}{forward}", "2{left}"},              // a new key drops the undone ones
      {"21xxx{back}", "21xx"},                                                // the middle of the gathering
      {"21xxxxxxxxxxxxxxxx{back}", "21xxxxxxxxxxxxxxx"},                      // its end
      {"21x{back}{back}", "2"},                                               // into shape editing
      {"2{right}1xxxx1{back}", "2{right}1xxxx"},                              // from the end prompt
      {"2{right}1xxxx19{back}", "2{right}1xxxx1"},                            // back over its "9"
      {"2{right}1xxxx193{back}{back}", "2{right}1xxxx1"},                     // from the next lesson
      {"2{right}1xxx{shape}", "2{right}1"},                                   // back to the decided shape
      {"2{right}1xxx{shape}{forward}{forward}", "2{right}1xx"},               // and on again from there
      {"2{right}1xxxx19{shape}", "2{right}1"},                                // from the menu after it
      {"2{right}1{shape}", "2{right}1"},                                      // already there
      {"2{right}{shape}", "2{right}"},                                        // no gathering yet
      {"3{right}18{back}x", "3{right}1x"},                                    // a key read after a step
  };
  for (const Case& c : cases) {
    ExpectSameMoment(RunScript(c.with), RunScript(c.without), std::string(c.with) + " / " + c.without);
  }
}

TEST(History, StepsAreNoLessonKeys) {
  // The program never reads them: the history holds the menu's "2", the editing "2" (slot C
  // down) and the "1" that ended editing, nothing else.
  const Moment m = RunScript("2{back}{forward}2{forward}1");
  EXPECT_EQ(m.phase, Phase::Gathering);
  EXPECT_EQ(m.state.A, Key{'1'});
  EXPECT_EQ(m.keys, (std::vector<Key>{Key{'2'}, Key{'2'}, Key{'1'}}));

}

TEST(History, APreparedMomentOpensWhereItsKeysLead) {
  struct Run {
    std::unique_ptr<ReplayFrontend> frontend = std::make_unique<ReplayFrontend>(KeyScript{});
    std::unique_ptr<Program> program = std::make_unique<Program>(*frontend);
  };
  Run prepared;
  const std::vector<Key> keys = {Key{'3'}, kKeyRight, kKeyRight, Key{'8'}, Key{'1'}, Key{'x'}};
  ASSERT_FALSE(prepared.program->StartAt(keys));
  prepared.program->Run();
  Frame shown;
  prepared.program->screen().Compose(shown);
  const Moment expected = RunScript("3{right}{right}81x");
  EXPECT_TRUE(shown == *expected.frame);
  EXPECT_EQ(std::memcmp(&prepared.program->state(), &expected.state, sizeof expected.state), 0);

  // Keys that end the program make no moment.
  Run ending;
  const std::vector<Key> end = {Key{'1'}, Key{'1'}, Key{'1'}, Key{'1'}};
  const auto error = ending.program->StartAt(end);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("end the program"), std::string::npos) << *error;
}

// A front end that hands the program a list of keys and steps, one at each wait.
class KeysAndSteps final : public Frontend {
 public:
  struct Action {
    Key key;                                // handed when no step is given
    std::optional<HistoryRequest> step;
  };
  std::vector<Action> actions;

  std::optional<RunEnd> WaitForKey(const ProgramView& /*view*/, KeyQueue& keys) override {
    if (next_ == actions.size()) return RunEnd::InputUsedUp;
    const Action& action = actions[next_++];
    if (action.step) {
      step_ = action.step;
    } else {
      keys.Push(action.key);
    }
    return std::nullopt;
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }
  std::optional<HistoryRequest> TakeHistoryRequest() override {
    std::optional<HistoryRequest> step = step_;
    step_.reset();
    return step;
  }

 private:
  std::size_t next_ = 0;
  std::optional<HistoryRequest> step_;
};

// Keys the menu reads and lets pass, each told from its neighbours: '5' and '6' by turns.
std::vector<Key> MenuKeys(std::size_t count) {
  std::vector<Key> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = Key{i % 2 == 0 ? '5' : '6'};
  return keys;
}

// The history's room, at its edge and one past: exactly kHistoryCapacity keys are recorded and
// steps still go through them; the next key fills it, and from then on the run goes on with
// nothing recorded and every step ignored.
TEST(History, HoldsExactlyItsCapacityAndStopsAtTheKeyPastIt) {
  constexpr std::size_t kRoom = Program::kHistoryCapacity;
  static_assert(kRoom == 131072);
  const HistoryRequest back{HistoryRequest::Move::Back, 1};
  struct Case {
    std::size_t keys;  // menu keys read before the steps
    bool full;
    std::size_t afterBack;  // the moment's keys after one step back
  };
  const Case cases[] = {
      {kRoom - 1, false, kRoom - 2},
      {kRoom, false, kRoom - 1},
      {kRoom + 1, true, kRoom},  // the step is ignored: still the first kRoom keys
      {kRoom + 2, true, kRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::vector<Key> keys = MenuKeys(c.keys);
    auto frontend = std::make_unique<KeysAndSteps>();
    for (Key key : keys) frontend->actions.push_back({key, std::nullopt});
    const std::size_t stepAt = frontend->actions.size();
    frontend->actions.push_back({Key{}, back});
    // After the step: the triangle's lesson from the menu.
    frontend->actions.push_back({Key{'1'}, std::nullopt});
    auto program = std::make_unique<Program>(*frontend);

    // Stopped at the step: run only the keys before it.
    auto first = std::make_unique<KeysAndSteps>();
    first->actions.assign(frontend->actions.begin(), frontend->actions.begin() + static_cast<std::ptrdiff_t>(stepAt));
    auto before = std::make_unique<Program>(*first);
    before->Run();
    EXPECT_EQ(before->HistoryFull(), c.full);
    const std::size_t recorded = std::min(c.keys, kRoom);
    ASSERT_EQ(before->MomentKeys().size(), recorded);
    EXPECT_TRUE(std::equal(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(recorded),
                           before->MomentKeys().begin()));
    EXPECT_EQ(before->KeysAhead(), 0U);

    // The whole run: the step, then a key after it.
    program->Run();
    EXPECT_EQ(program->phase().phase, Phase::EditingShape) << "the lesson after the step";
    EXPECT_EQ(program->HistoryFull(), c.full);
    if (c.full) {
      // Nothing more recorded: the moment's keys stay the first kRoom, though the run went on.
      ASSERT_EQ(program->MomentKeys().size(), kRoom);
      EXPECT_TRUE(std::equal(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(kRoom),
                             program->MomentKeys().begin()));
    } else {
      // The step went back one key, and the key after it was recorded in its place: at the
      // edge, the history's last room.
      ASSERT_EQ(program->MomentKeys().size(), c.afterBack + 1);
      EXPECT_EQ(program->MomentKeys()[c.afterBack], Key{'1'});
      EXPECT_TRUE(std::equal(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(c.afterBack),
                             program->MomentKeys().begin()));
      EXPECT_EQ(program->KeysAhead(), 0U);
    }
  }
}

// Past the history's room a step would lead to a moment the history cannot make: it is ignored,
// and the lesson goes on where it is.
TEST(History, AStepPastAFullHistoryIsIgnored) {
  const std::vector<Key> keys = MenuKeys(Program::kHistoryCapacity);
  KeysAndSteps frontend;
  for (Key key : keys) frontend.actions.push_back({key, std::nullopt});
  // The triangle, slot A moved, unrecorded; a step back; slot A moved again.
  frontend.actions.push_back({Key{'1'}, std::nullopt});
  frontend.actions.push_back({kKeyRight, std::nullopt});
  frontend.actions.push_back({Key{}, HistoryRequest{HistoryRequest::Move::Back, 1}});
  frontend.actions.push_back({Key{}, HistoryRequest{HistoryRequest::Move::ToShape, 1}});
  frontend.actions.push_back({kKeyRight, std::nullopt});
  auto program = std::make_unique<Program>(frontend);
  program->Run();
  EXPECT_EQ(program->phase().phase, Phase::EditingShape);
  EXPECT_EQ(program->state().AX, 320);
  EXPECT_TRUE(program->HistoryFull());
  EXPECT_EQ(std::vector<Key>(program->MomentKeys().begin(), program->MomentKeys().end()), keys);
}

// A prepared moment may have as many keys as the history holds, and not one more.
TEST(History, APreparedMomentMayFillTheHistoryNotPassIt) {
  constexpr std::size_t kRoom = Program::kHistoryCapacity;
  {
    KeysAndSteps frontend;
    frontend.actions = {{Key{'2'}, std::nullopt}};
    auto program = std::make_unique<Program>(frontend);
    const std::vector<Key> keys = MenuKeys(kRoom);
    ASSERT_FALSE(program->StartAt(keys));
    EXPECT_EQ(program->MomentKeys().size(), kRoom);
    EXPECT_FALSE(program->HistoryFull());
    program->Run();
    // The menu's "2" past a full history is read, and fills it.
    EXPECT_EQ(program->phase().phase, Phase::EditingShape);
    EXPECT_TRUE(program->HistoryFull());
    EXPECT_EQ(program->MomentKeys().size(), kRoom);
  }
  {
    KeysAndSteps frontend;
    auto program = std::make_unique<Program>(frontend);
    const auto error = program->StartAt(MenuKeys(kRoom + 1));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "too many keys: at most 131072");
    EXPECT_TRUE(program->MomentKeys().empty());
  }
}

}  // namespace
}  // namespace gaikaku
