// What the key-cost benchmarks share: the keys they hand the program, which of them are timed,
// and the percentiles of the times.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "console/key.h"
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

// The smallest sample that at least `fraction` of the samples do not exceed (nearest rank): 0.5
// the median, 1.0 the largest.
inline double Percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
  return samples[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace gaikaku
