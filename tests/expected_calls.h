// Console calls several tests expect, written as the recording console describes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/expected_texts.h"

namespace gaikaku::testing {

using Lines = std::vector<std::string>;

inline std::string Print(int color, std::u32string_view text) {
  return "PrintText[" + std::to_string(color) + "] " + Utf8(text);
}

// The quadrilateral's first screen: clear, its header, then its figure from the start points.
inline Lines QuadrilateralStartScreen() {
  return {
      "ClearScreen",
      "SetColor 5",
      "Locate 24 2",
      Print(5, kQuestions[1]),
      "SetColor 7",
      "Locate 10 22",
      Print(7, kDigitInstruction),
      "DrawPolyline (300,50) (80,200) (300,350) (520,200) (300,50) c15",
      "DrawLine (300,50)-(520,-100) c15",
      "DrawLine (80,200)-(-140,50) c15",
      "DrawLine (300,350)-(80,500) c15",
      "DrawLine (520,200)-(740,350) c15",
      "DrawCircle (322,50) r4 c6",
      "DrawCircle (80,185) r4 c5",
      "DrawCircle (278,350) r4 c4",
      "DrawCircle (520,215) r4 c3",
      "DrawSymbol (268,50) \uFF24 c13",
      "DrawSymbol (48,200) \uFF21 c11",
      "DrawSymbol (268,350) \uFF22 c9",
      "DrawSymbol (488,200) \uFF23 c7",
  };
}

}  // namespace gaikaku::testing
