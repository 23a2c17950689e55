// Numbers in the key-script notation, written and read without the C library's number formats
// (which would cost the page some 40 KB): whole numbers, and floats as their exact decimals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gaikaku {

// A whole number in decimal.
std::string IntegerText(std::int64_t value);

// A finite float as the exact decimal it is ("300", "-12.5", "0.100000001490116119384765625"):
// every float is a binary fraction, so its decimal ends. ReadDecimal reads it back as the same
// float. Not-a-number and infinities are written "nan" and "inf", which ReadDecimal refuses.
std::string FloatText(float value);

// A decimal with an optional sign and fraction ("-12.5", "300", ".25"); nothing else. Read as
// the nearest double to well within a float's precision, so that a float's exact decimal comes
// back as that float.
std::optional<double> ReadDecimal(std::string_view text);

}  // namespace gaikaku
