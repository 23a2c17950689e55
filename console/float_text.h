// A single-precision number as the shortest text that reads back as the same number.
#pragma once

#include <string>

namespace gaikaku {

// "0.2", "-100", "169.5": equal texts mean equal values. For reports and tests, not the page:
// emscripten's C++ library has no floating-point to_chars.
std::string ShortestFloat(float value);

}  // namespace gaikaku
