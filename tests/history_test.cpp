// Back and forth through a run's history: every moment a step reaches is exactly the moment the
// same keys give without any step, picture, text and state.
#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace
}  // namespace gaikaku
