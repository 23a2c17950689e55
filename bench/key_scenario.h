// What the key-cost benchmarks share: the keys they hand the program, which of them are timed,
// how they are timed, and the percentiles of the times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "console/key.h"
#include "console/key_queue.h"
#include "console/run_end.h"
#include "lesson/polygon_lesson.h"

namespace gaikaku {

// What is timed: moves of the cursor keys' vertex while the shape is edited, or every gathering
// step, lesson after lesson.
enum class Scenario { EditMove, GatherStep };

struct ScenarioKey {
  Key key;
  bool timed = false;         // one of the measured keys
  bool editingShown = false;  // the first key after the menu key: the lesson's editing screen is up
};

// Key number `step` (from 0) of a scenario in one lesson. Editing: the menu key, then cursor right
// and left in turn, so that the vertex stays where it is. Gathering: the menu key, "1" to end
// editing, the 4 x sides steps, one key to leave the finished gathering, "9" back to the menu; and
// again.
constexpr ScenarioKey ScenarioStep(Scenario scenario, const PolygonLesson& row, std::size_t step) {
  if (scenario == Scenario::EditMove) {
    if (step == 0) return {row.menuKey};
    return {step % 2 == 1 ? kKeyRight : kKeyLeft, true, step == 1};
  }
  const std::size_t steps = static_cast<std::size_t>(4 * row.sides);
  const std::size_t at = step % (steps + 4);
  if (at == 0) return {row.menuKey};
  if (at == 1) return {Key{'1'}, false, true};
  if (at < steps + 2) return {kKeyRight, true};
  return {at == steps + 2 ? Key{'5'} : Key{'9'}};
}

// Hands a scenario's keys to the program, one at each of its waits, and times the measured ones:
// from the push of a timed key to the moment the next wait has done its work (FrameDone). Each
// timed key is one iteration of the benchmark, in manual time.
class ScenarioKeys {
 public:
  using Clock = std::chrono::steady_clock;

  ScenarioKeys(benchmark::State& bench, Scenario scenario, const PolygonLesson& row,
               std::vector<double>& samples)
      : bench_(bench), scenario_(scenario), row_(row), samples_(samples) {}

  // At a wait, once its work is done: when the key before was a timed one, its time (seconds)
  // is kept in the samples and returned.
  std::optional<double> FrameDone() {
    if (!timing_) return std::nullopt;
    timing_ = false;
    const double seconds = SinceSent(Clock::now());
    samples_.push_back(seconds);
    bench_.SetIterationTime(seconds);
    return seconds;
  }

  // Seconds from the push of the last key to `moment`.
  double SinceSent(Clock::time_point moment) const {
    return std::chrono::duration<double>(moment - sent_).count();
  }

  ScenarioKey Next() { return ScenarioStep(scenario_, row_, step_++); }

  // Pushes the key; ends the run instead at a timed key once the benchmark has run enough.
  std::optional<RunEnd> Send(const ScenarioKey& key, KeyQueue& keys) {
    timing_ = key.timed;
    if (timing_ && !bench_.KeepRunning()) return RunEnd::InputUsedUp;
    keys.Push(key.key);
    sent_ = Clock::now();
    return std::nullopt;
  }

 private:
  benchmark::State& bench_;
  Scenario scenario_;
  const PolygonLesson& row_;
  std::vector<double>& samples_;
  std::size_t step_ = 0;
  bool timing_ = false;
  Clock::time_point sent_{};
};

// The smallest sample that at least `fraction` of the samples do not exceed (nearest rank): 0.5
// the median, 1.0 the largest.
inline double Percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
  return samples[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace gaikaku
