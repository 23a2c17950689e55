// The shortest round-trip text of a float, by std::to_chars.
#include "console/float_text.h"

#include <charconv>

namespace gaikaku {

std::string ShortestFloat(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace gaikaku
