// The screen console over a front end, the key queue, and the recording console the tests rely on.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "console/key_queue.h"
#include "console/screen_console.h"
#include "shell/program.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

// A front end that hands out prepared keys and counts how often it is asked.
class FakeFrontend final : public Frontend {
 public:
  std::vector<Key> atWait;     // pushed, one per wait, when the queue is empty
  std::vector<Key> collected;  // pushed by the next CollectKeys
  std::optional<RunEnd> stopAtCollect;  // returned by the next CollectKeys
  int waits = 0;
  int collects = 0;
  char32_t shown = U'?';  // the character of cell (24, 5) at the last wait

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    ++waits;
    shown = view.screen().cell(24, 5).character;
    if (keys.empty() && !atWait.empty()) {
      keys.Push(atWait.front());
      atWait.erase(atWait.begin());
    }
    if (keys.empty()) return RunEnd::InputUsedUp;
    return std::nullopt;
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override {
    ++collects;
    for (Key k : collected) keys.Push(k);
    collected.clear();
    return std::exchange(stopAtCollect, std::nullopt);
  }
};

// A screen console on its own, showing its own screen at the waits.
struct LoneConsole final : ProgramView {
  explicit LoneConsole(Frontend& frontend) : console(frontend, *this) {}
  const Screen& screen() const override { return console.screen(); }
  MovableVertices Movable() const override { return {}; }

  ScreenConsole console;
};

TEST(ScreenConsole, WaitAsksTheFrontEndEveryTimeEvenWithKeysPending) {
  FakeFrontend frontend;
  auto lone = std::make_unique<LoneConsole>(frontend);
  ScreenConsole* console = &lone->console;
  console->keys().Push(Key{'a'});
  console->keys().Push(Key{'b'});
  EXPECT_EQ(console->WaitKey(), Key{'a'});
  EXPECT_EQ(console->WaitKey(), Key{'b'});
  EXPECT_EQ(frontend.waits, 2);
  frontend.atWait = {Key{'c'}};
  EXPECT_EQ(console->WaitKey(), Key{'c'});
  EXPECT_EQ(frontend.waits, 3);
}

TEST(ScreenConsole, PollCollectsTypedKeysAndReturnsEmptyWhenThereAreNone) {
  FakeFrontend frontend;
  auto lone = std::make_unique<LoneConsole>(frontend);
  ScreenConsole* console = &lone->console;
  EXPECT_TRUE(console->PollKey().empty());
  frontend.collected = {Key{'1'}, kKeyUp};
  EXPECT_EQ(console->PollKey(), Key{'1'});
  EXPECT_EQ(console->PollKey(), kKeyUp);
  EXPECT_TRUE(console->PollKey().empty());
  EXPECT_EQ(frontend.collects, 4);
  EXPECT_EQ(frontend.waits, 0);
}

TEST(ScreenConsole, OperationsReachTheScreenModel) {
  FakeFrontend frontend;
  auto lone = std::make_unique<LoneConsole>(frontend);
  ScreenConsole* console = &lone->console;
  console->SetColor(7, 0, 7, 0);
  console->Locate(2, 1);
  console->PrintText("ab");
  console->SetColor(5);
  console->Locate(3, 1);
  console->PrintText("c");
  console->DrawLine({0, 0}, {10, 0}, 15);
  console->DrawCircle({50, 50}, 4, 6);
  console->DrawSymbol({100, 100}, "Ａ", 11);
  const Point points[] = {{200, 200}, {210, 200}};
  console->DrawPolyline(points, 3);
  const Screen& s = console->screen();
  EXPECT_EQ(s.cell(2, 1).character, U'a');
  EXPECT_EQ(s.cell(2, 1).color, 7);
  EXPECT_EQ(s.cell(3, 1).character, U'c');
  EXPECT_EQ(s.cell(3, 1).color, 5);
  EXPECT_EQ(testing::PixelAt(s.graphics(), 5, 0), 15);
  EXPECT_EQ(testing::PixelAt(s.graphics(), 50, 50), 6);
  EXPECT_EQ(testing::PixelAt(s.graphics(), 205, 200), 3);
  console->ClearScreen();
  EXPECT_EQ(s.cell(2, 1).character, U' ');
  EXPECT_EQ(testing::PixelAt(s.graphics(), 5, 0), 0);
  EXPECT_EQ(s.text_color(), 5);  // clearing keeps the text colour
}

// "1" at the menu, at the first editing wait, at the first gathering wait, at the end prompt.
constexpr Key kOnes[] = {Key{'1'}, Key{'1'}, Key{'1'}, Key{'1'}};

TEST(Program, TellsHowTheRunStopped) {
  {
    FakeFrontend frontend;
    frontend.atWait.assign(std::begin(kOnes), std::end(kOnes));
    auto program = std::make_unique<Program>(frontend);
    EXPECT_EQ(program->Run(), RunEnd::LearnerEnded);
    EXPECT_EQ(frontend.waits, 4);
    EXPECT_TRUE(program->screen().Shows(10, 22, "終了しますか。"));
  }
  {
    FakeFrontend frontend;
    frontend.atWait = {Key{'1'}, Key{'1'}};
    auto program = std::make_unique<Program>(frontend);
    EXPECT_EQ(program->Run(), RunEnd::InputUsedUp);
    EXPECT_EQ(frontend.waits, 3);
    EXPECT_EQ(program->state().CON, -1);  // stopped at the first gathering wait
  }
  {
    // A stop reported by a poll (the window closed while the figure was drawn).
    FakeFrontend frontend;
    frontend.atWait = {Key{'2'}, kKeyRight, Key{'1'}};
    frontend.stopAtCollect = RunEnd::WindowClosed;
    auto program = std::make_unique<Program>(frontend);
    EXPECT_EQ(program->Run(), RunEnd::WindowClosed);
    EXPECT_EQ(frontend.waits, 2);
    EXPECT_EQ(program->state().AX, 310);  // the move was made and drawn before the poll
  }
}

TEST(Program, StartsFromAZeroFilledStateAndShowsItsScreenAtEveryWait) {
  FakeFrontend frontend;
  auto program = std::make_unique<Program>(frontend);
  for (const NamedField& f : kNumberFields) EXPECT_EQ(program->state().*f.field, 0) << f.name;
  EXPECT_EQ(program->Run(), RunEnd::InputUsedUp);
  EXPECT_EQ(frontend.shown, U'多');  // the menu's title
  EXPECT_TRUE(program->screen().Shows(24, 5, "多角形の外角の和"));
}

// The queue holds 1,024 keys typed ahead: the 1,024th still goes in, the 1,025th is dropped.
TEST(KeyQueue, HoldsExactly1024Keys) {
  auto queue = std::make_unique<KeyQueue>();
  for (int i = 1; i <= 1023; ++i) ASSERT_TRUE(queue->Push(Key{'5'})) << i;
  EXPECT_TRUE(queue->Push(Key{'6'}));
  EXPECT_FALSE(queue->Push(Key{'7'}));
  EXPECT_EQ(queue->size(), 1024U);
  // Room for one more once one is read, and none after it.
  EXPECT_EQ(queue->Pop(), Key{'5'});
  EXPECT_TRUE(queue->Push(Key{'8'}));
  EXPECT_FALSE(queue->Push(Key{'9'}));
  Key last;
  while (!queue->empty()) last = queue->Pop();
  EXPECT_EQ(last, Key{'8'});
}

TEST(KeyQueue, FirstInFirstOutAndFullQueueDropsTheNewest) {
  auto queue = std::make_unique<KeyQueue>();
  EXPECT_TRUE(queue->empty());
  EXPECT_TRUE(queue->Pop().empty());
  EXPECT_FALSE(queue->Push(Key{}));
  for (std::size_t i = 0; i < KeyQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue->Push(Key{static_cast<char>('a' + i % 26)}));
  }
  EXPECT_FALSE(queue->Push(Key{'!'}));
  EXPECT_EQ(queue->size(), KeyQueue::kCapacity);
  for (std::size_t i = 0; i < KeyQueue::kCapacity; ++i) {
    ASSERT_EQ(queue->Pop(), Key{static_cast<char>('a' + i % 26)}) << i;
  }
  EXPECT_TRUE(queue->empty());
  // Wrapping round the ring keeps the order.
  for (int round = 0; round < 3; ++round) {
    for (char c : std::string("xyz")) queue->Push(Key{c});
    EXPECT_EQ(queue->Pop(), Key{'x'});
    EXPECT_EQ(queue->Pop(), Key{'y'});
    EXPECT_EQ(queue->Pop(), Key{'z'});
  }
}

using testing::Describe;
using testing::Op;
using testing::RecordingConsole;

TEST(RecordingConsole, PlaysScriptedKeysAndKeysThatArriveWhileDrawing) {
  auto console = std::make_unique<RecordingConsole>();
  console->Type("a{right}(bc)");
  console->TypeWhileDrawing("z", 1, 2);
  EXPECT_EQ(console->WaitKey(), Key{'a'});
  console->DrawLine({0, 0}, {1, 1}, 15);
  EXPECT_TRUE(console->PollKey().empty());
  console->DrawCircle({5, 5}, 3, 15);
  EXPECT_EQ(console->PollKey(), Key{'z'});
  console->DrawCircle({5, 5}, 3, 15);
  EXPECT_TRUE(console->PollKey().empty());
  EXPECT_EQ(console->WaitKey(), kKeyRight);
  EXPECT_TRUE(console->PollKey().empty());  // the group has not arrived yet
  EXPECT_EQ(console->WaitKey(), Key{'b'});
  EXPECT_EQ(console->PollKey(), Key{'c'});
  // Outside a run these leave by the program's own unwinding.
  EXPECT_ANY_THROW(console->WaitKey());
  EXPECT_ANY_THROW(console->EndProgram());
  EXPECT_EQ(Describe(console->calls()).front(), "WaitKey a");
  EXPECT_EQ(Describe(console->calls()).back(), "EndProgram");
}

}  // namespace
}  // namespace gaikaku
