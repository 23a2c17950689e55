// The screen console over a front end, the key queue, and the recording console the tests rely on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/key_queue.h"
#include "console/screen_console.h"
#include "tests/recording_console.h"
#include "tests/test_support.h"

namespace gaikaku {
namespace {

struct Ended {};

// A front end that hands out prepared keys and counts how often it is asked.
class FakeFrontend final : public Frontend {
 public:
  std::vector<Key> atWait;     // pushed, one per wait, when the queue is empty
  std::vector<Key> collected;  // pushed by the next CollectKeys
  int waits = 0;
  int collects = 0;
  int endedWith = -1;  // colour of cell (0, 0) when the program ended

  void WaitForKey(const Screen&, KeyQueue& keys) override {
    ++waits;
    if (keys.empty() && !atWait.empty()) {
      keys.Push(atWait.front());
      atWait.erase(atWait.begin());
    }
    if (keys.empty()) throw Ended{};
  }
  void CollectKeys(KeyQueue& keys) override {
    ++collects;
    for (Key k : collected) keys.Push(k);
    collected.clear();
  }
  [[noreturn]] void EndProgram(const Screen& screen) override {
    endedWith = screen.cell(0, 0).color;
    throw Ended{};
  }
};

TEST(ScreenConsole, WaitAsksTheFrontEndEveryTimeEvenWithKeysPending) {
  FakeFrontend frontend;
  auto console = std::make_unique<ScreenConsole>(frontend);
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
  auto console = std::make_unique<ScreenConsole>(frontend);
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
  auto console = std::make_unique<ScreenConsole>(frontend);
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

TEST(ScreenConsole, EndProgramGoesToTheFrontEnd) {
  FakeFrontend frontend;
  auto console = std::make_unique<ScreenConsole>(frontend);
  console->SetColor(6);
  console->Locate(0, 0);
  console->PrintText("x");
  EXPECT_THROW(console->EndProgram(), Ended);
  EXPECT_EQ(frontend.endedWith, 6);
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
  EXPECT_THROW(console->WaitKey(), testing::OutOfKeys);
  EXPECT_THROW(console->EndProgram(), testing::ProgramEnded);
  EXPECT_EQ(Describe(console->calls()).front(), "WaitKey a");
  EXPECT_EQ(Describe(console->calls()).back(), "EndProgram");
}

}  // namespace
}  // namespace gaikaku
