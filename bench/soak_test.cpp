// Soak runs of the whole program: a million random keys with memory checked, and a far-off vertex.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <malloc.h>

#include "console/frontend.h"
#include "console/utf8.h"
#include "lesson/lesson_state.h"
#include "lesson/polygon_lesson.h"
#include "shell/program.h"
#include "shell/shell_texts.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAIKAKU_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GAIKAKU_SOAK_ASAN 1
#endif
#if defined(GAIKAKU_SOAK_ASAN)
// From the sanitizer runtime (declared here: GCC does not install the sanitizer headers).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace gaikaku {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(GAIKAKU_SOAK_ASAN)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Heap bytes in use: the sanitizer's count under AddressSanitizer (it replaces malloc), else
// glibc's.
std::size_t HeapInUse() {
#if defined(GAIKAKU_SOAK_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Resident set size in KiB, from /proc/self/status.
long ResidentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
  }
  std::fclose(status);
  return kib;
}

char32_t FirstCharacter(std::string_view text) {
  std::size_t pos = 0;
  return DecodeUtf8(text, pos);
}

// Keys a class might type, weighted so that lessons get finished: "1" ends editing and
// gathering and ends the program at the end prompt, "9" returns to the menu.
struct WeightedKey {
  Key key;
  int weight;
};

constexpr std::array<WeightedKey, 22> kKeyWeights = {{
    {Key{'1'}, 7}, {Key{'9'}, 6}, {kKeyRight, 5}, {kKeyLeft, 5}, {kKeyUp, 5}, {kKeyDown, 5},
    {Key{'2'}, 4}, {Key{'4'}, 4}, {Key{'6'}, 4}, {Key{'8'}, 4}, {Key{'3'}, 3}, {Key{'5'}, 1},
    {Key{'7'}, 1}, {Key{'0'}, 1}, {Key{'a'}, 1}, {Key{'y'}, 1}, {Key{'q'}, 1}, {Key{' '}, 1},
    {Key{'\r'}, 1}, {Key{'\x1b'}, 1}, {Key{'\x7f'}, 1}, {Key{'\xff'}, 1},
}};

constexpr int TotalWeight() {
  int total = 0;
  for (const WeightedKey& k : kKeyWeights) total += k.weight;
  return total;
}

// What the soak saw, counted at the waits.
struct SoakCounts {
  std::size_t keys = 0;         // all keys handed over
  std::size_t waits = 0;
  std::size_t typedDuringRedraw = 0;
  std::size_t menuShown = 0;    // arrivals at the menu
  std::size_t menuReturns = 0;  // arrivals at the menu by "9" at an end prompt
  std::size_t programEnds = 0;
  std::array<std::size_t, 4> endPrompts{};     // per lesson
  std::array<std::size_t, 4> fullGatherings{};  // end prompts after the last step
};

struct MemoryFigures {
  long rssKiB = 0;
  std::size_t heap = 0;
};

// Reading /proc allocates a FILE and frees it into glibc's per-thread cache, which counts as in
// use: read the resident set first, so that both figures see the same cache.
MemoryFigures MeasureMemory() {
  const long rss = ResidentKiB();
  return {rss, HeapInUse()};
}

class RandomKeysFrontend final : public Frontend {
 public:
  RandomKeysFrontend(std::size_t keys, std::size_t warmUpKeys) : limit_(keys), warmUp_(warmUpKeys) {}

  // The program whose state the counts read, for the run about to start.
  void Follow(const Program& program) { program_ = &program; }

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    ++counts_.waits;
    Observe(view.screen());
    if (counts_.keys >= warmUp_ && !started_) {
      started_ = true;
      start_ = MeasureMemory();
    }
    if (counts_.keys >= limit_) {
      end_ = MeasureMemory();
      return RunEnd::InputUsedUp;
    }
    // Mostly one key per wait; now and then a burst typed ahead, which the lesson partly
    // discards after its next redraw.
    std::size_t burst = Chance(10) ? 2 + Below(7) : 1;
    if (Below(2000) == 0) burst = 100 + Below(1100);  // a fist on the keyboard
    for (std::size_t i = 0; i < burst && counts_.keys < limit_; ++i) {
      keys.Push(RandomKey());
      ++counts_.keys;
    }
    return std::nullopt;
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override {
    if (counts_.keys < limit_ && Chance(3)) {
      keys.Push(RandomKey());
      ++counts_.keys;
      ++counts_.typedDuringRedraw;
    }
    return std::nullopt;
  }

  void ProgramEnded() {
    ++counts_.programEnds;
    wasEndPrompt_ = false;  // the menu that follows belongs to a new run
  }

  const SoakCounts& counts() const { return counts_; }
  MemoryFigures start() const { return start_; }
  MemoryFigures end() const { return end_; }

 private:
  void Observe(const Screen& screen) {
    const bool menu = screen.cell(24, 5).character == FirstCharacter(kMenuTitle);
    const bool endPrompt = screen.cell(10, 22).character == FirstCharacter(kEndPrompt);
    if (menu && !wasMenu_) {
      ++counts_.menuShown;
      if (wasEndPrompt_) ++counts_.menuReturns;
    }
    if (endPrompt && !wasEndPrompt_) {
      for (std::size_t i = 0; i < kPolygonLessons.size(); ++i) {
        const PolygonLesson& row = kPolygonLessons[i];
        if (screen.cell(24, 2).character != FirstCharacter(row.question)) continue;
        ++counts_.endPrompts[i];
        if (program_->state().CON == static_cast<float>(row.lastStep)) ++counts_.fullGatherings[i];
      }
    }
    wasMenu_ = menu;
    wasEndPrompt_ = endPrompt;
  }

  bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  Key RandomKey() {
    std::size_t pick = Below(static_cast<std::size_t>(TotalWeight()));
    for (const WeightedKey& k : kKeyWeights) {
      if (pick < static_cast<std::size_t>(k.weight)) return k.key;
      pick -= static_cast<std::size_t>(k.weight);
    }
    return kKeyWeights[0].key;
  }

  const Program* program_ = nullptr;
  std::size_t limit_;
  std::size_t warmUp_;
  std::mt19937_64 random_{20240601};
  SoakCounts counts_;
  bool wasMenu_ = false;
  bool wasEndPrompt_ = false;
  bool started_ = false;
  MemoryFigures start_;
  MemoryFigures end_;
};

// GAIKAKU_SOAK_KEYS sets another number of keys for a longer run by hand.
std::size_t SoakKeys() {
  const char* keys = std::getenv("GAIKAKU_SOAK_KEYS");
  return keys != nullptr ? static_cast<std::size_t>(std::strtoull(keys, nullptr, 10)) : 1'000'000;
}

TEST(Soak, MillionRandomKeysThroughEveryLessonLeaveMemoryAsItWas) {
  const std::size_t keys = SoakKeys();
  RandomKeysFrontend frontend(keys, keys / 10);

  const auto began = Clock::now();
  // Each time the learner ends the program, the next one starts as a new run does: a new
  // program object, with a zero-filled state and no keys pending.
  for (;;) {
    auto program = std::make_unique<Program>(frontend);
    frontend.Follow(*program);
    if (program->Run() != RunEnd::LearnerEnded) break;
    frontend.ProgramEnded();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();

  const SoakCounts& c = frontend.counts();
  std::printf("soak: %zu keys (%zu typed during redraws) at %zu waits in %.1f s, %.1f us per wait\n",
              c.keys, c.typedDuringRedraw, c.waits, seconds,
              seconds * 1e6 / static_cast<double>(c.waits));
  std::printf("soak: menu shown %zu times, %zu returns from the end prompt, %zu program ends\n",
              c.menuShown, c.menuReturns, c.programEnds);
  for (std::size_t i = 0; i < kPolygonLessons.size(); ++i) {
    std::printf("soak: lesson %zu: %zu end prompts, %zu after a complete gathering\n", i + 1,
                c.endPrompts[i], c.fullGatherings[i]);
  }
  std::printf("soak: heap in use %zu -> %zu bytes, resident %ld -> %ld KiB\n",
              frontend.start().heap, frontend.end().heap, frontend.start().rssKiB,
              frontend.end().rssKiB);

  EXPECT_EQ(c.keys, keys);
  EXPECT_GT(c.menuReturns, 1000U);
  EXPECT_GT(c.programEnds, 1000U);
  for (std::size_t i = 0; i < kPolygonLessons.size(); ++i) {
    EXPECT_GT(c.endPrompts[i], 1000U) << "lesson " << i + 1;
    EXPECT_GT(c.fullGatherings[i], 50U) << "lesson " << i + 1;
  }
  // Nothing on the lesson path allocates: the heap is byte for byte as it was, and the
  // resident set has not grown beyond page-level noise. (AddressSanitizer keeps freed blocks,
  // here the thrown exceptions, in a quarantine that grows the resident set by design.)
  EXPECT_EQ(frontend.end().heap, frontend.start().heap);
  if (!kUnderAddressSanitizer) {
    EXPECT_LE(frontend.end().rssKiB, frontend.start().rssKiB + 256);
  }
}

// Hands over one key per wait from a script function; an empty key ends the run.
class ScriptFrontend final : public Frontend {
 public:
  explicit ScriptFrontend(std::function<Key(const Screen&, std::size_t)> next)
      : next_(std::move(next)) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& view, KeyQueue& keys) override {
    const Key key = next_(view.screen(), waits_++);
    if (key.empty()) return RunEnd::InputUsedUp;
    keys.Push(key);
    return std::nullopt;
  }
  std::optional<RunEnd> CollectKeys(KeyQueue& /*keys*/) override { return std::nullopt; }

 private:
  std::function<Key(const Screen&, std::size_t)> next_;
  std::size_t waits_ = 0;
};

TEST(Soak, VertexPushedFarOffAndBackRedrawsOnlyWhatIsVisible) {
  // Quadrilateral: slot A jiggles right-left at its start, goes N presses right and N up,
  // jiggles there, then comes home by N down and N left. The jiggles are timed alike.
  constexpr std::size_t kPresses = 30'000;
  constexpr std::size_t kJiggle = 2'000;
  const PolygonLesson& row = kPolygonLessons[1];

  // Where each stretch of presses begins and which key it repeats (or alternates).
  struct Stretch {
    std::size_t length;
    Key key;
    bool jiggle;
  };
  const std::array<Stretch, 6> stretches = {{
      {kJiggle, kKeyRight, true},
      {kPresses, kKeyRight, false},
      {kPresses, kKeyUp, false},
      {kJiggle, kKeyRight, true},
      {kPresses, kKeyDown, false},
      {kPresses, kKeyLeft, false},
  }};

  const LessonState* state = nullptr;
  auto startFrame = std::make_unique<Frame>();
  auto endFrame = std::make_unique<Frame>();
  std::array<double, stretches.size()> seconds{};
  Clock::time_point stretchStart{};
  float farX = 0;
  float farY = 0;
  std::size_t current = 0;
  std::size_t inStretch = 0;

  ScriptFrontend frontend([&](const Screen& screen, std::size_t wait) -> Key {
    if (wait == 0) return row.menuKey;
    if (wait == 1) {
      screen.Compose(*startFrame);
      stretchStart = Clock::now();
    }
    while (current < stretches.size() && inStretch == stretches[current].length) {
      const auto now = Clock::now();
      seconds[current] = std::chrono::duration<double>(now - stretchStart).count();
      stretchStart = now;
      if (current == 2) {
        farX = state->AX;
        farY = state->AY;
      }
      ++current;
      inStretch = 0;
    }
    if (current == stretches.size()) {
      screen.Compose(*endFrame);
      return Key{};
    }
    const Stretch& stretch = stretches[current];
    const bool back = stretch.jiggle && inStretch % 2 == 1;
    ++inStretch;
    return back ? kKeyLeft : stretch.key;
  });
  auto program = std::make_unique<Program>(frontend);
  state = &program->state();
  EXPECT_EQ(program->Run(), RunEnd::InputUsedUp);

  const float reach = 10.0F * static_cast<float>(kPresses);
  EXPECT_EQ(farX, row.start[0].x + reach);
  EXPECT_EQ(farY, row.start[0].y - reach);
  EXPECT_EQ(state->AX, row.start[0].x);
  EXPECT_EQ(state->AY, row.start[0].y);
  // Home again, the picture is the very one the lesson began with.
  EXPECT_TRUE(*endFrame == *startFrame);

  std::printf("far-off: %.1f us per redraw at the start, %.1f us per redraw with slot A at "
              "(%.0f, %.0f), %.1f us per redraw on the way out\n",
              seconds[0] * 1e6 / kJiggle, seconds[3] * 1e6 / kJiggle, static_cast<double>(farX),
              static_cast<double>(farY), (seconds[1] + seconds[2]) * 1e6 / (2 * kPresses));
}

}  // namespace
}  // namespace gaikaku
