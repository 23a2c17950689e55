// Writing whole numbers and exact float decimals, and reading decimals, digit by digit.
#include "console/number_text.h"

#include <array>
#include <cmath>
#include <cstring>

namespace gaikaku {

std::string IntegerText(std::int64_t value) {
  std::array<char, 24> digits{};
  std::size_t n = 0;
  // As unsigned, so that the most negative number has its magnitude too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::string text = value < 0 ? "-" : "";
  while (n > 0) text += digits[--n];
  return text;
}

namespace {

// A binary fraction's numerator below 2^`bits` (bits ≤ 160), as little-endian 32-bit limbs.
struct Fraction {
  std::array<std::uint32_t, 6> limbs{};
  int bits = 0;

  bool zero() const {
    for (std::uint32_t limb : limbs) {
      if (limb != 0) return false;
    }
    return true;
  }

  // Multiplies by ten and returns the whole part that leaves the fraction (the next digit).
  int TimesTen() {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    // The digit is what now stands at and above bit `bits`.
    const auto word = static_cast<std::size_t>(bits / 32);
    const int shift = bits % 32;
    std::uint64_t digit = limbs[word] >> shift;
    if (word + 1 < limbs.size() && shift != 0) digit |= std::uint64_t{limbs[word + 1]} << (32 - shift);
    limbs[word] &= shift == 0 ? 0U : (std::uint32_t{1} << shift) - 1;
    for (std::size_t i = word + 1; i < limbs.size(); ++i) limbs[i] = 0;
    return static_cast<int>(digit);
  }
};

}  // namespace

std::string FloatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::uint32_t bits = 0;  // the float's bits (std::bit_cast is missing from the page's library)
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int exponentField = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int exponent = 0;  // value = mantissa * 2^exponent
  if (exponentField == 0) {
    exponent = -149;
  } else {
    mantissa |= 0x800000;
    exponent = exponentField - 150;
  }
  std::string text = negative && mantissa != 0 ? "-" : "";
  if (exponent >= 0) {
    // A whole number: the decimal digits of mantissa * 2^exponent, doubling a decimal string.
    std::string whole = IntegerText(mantissa);
    for (int i = 0; i < exponent; ++i) {
      int carry = 0;
      for (std::size_t j = whole.size(); j-- > 0;) {
        const int d = (whole[j] - '0') * 2 + carry;
        whole[j] = static_cast<char>('0' + d % 10);
        carry = d / 10;
      }
      if (carry != 0) whole.insert(whole.begin(), static_cast<char>('0' + carry));
    }
    return text + whole;
  }
  const int fractionBits = -exponent;  // at most 149
  const std::uint64_t whole = fractionBits >= 32 ? 0 : mantissa >> fractionBits;
  Fraction fraction;
  fraction.bits = fractionBits;
  const std::uint64_t below = fractionBits >= 32 ? mantissa : mantissa & ((std::uint32_t{1} << fractionBits) - 1);
  fraction.limbs[0] = static_cast<std::uint32_t>(below);
  text += IntegerText(static_cast<std::int64_t>(whole));
  if (fraction.zero()) return text;
  text += '.';
  while (!fraction.zero()) text += static_cast<char>('0' + fraction.TimesTen());
  return text;
}

std::optional<double> ReadDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  double value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // The fraction from its last digit inwards: each step divides once, so the error stays far
  // below a float's last place however many digits there are.
  double part = 0;
  for (std::size_t i = fraction.size(); i-- > 0;) {
    const char c = fraction[i];
    if (c < '0' || c > '9') return std::nullopt;
    part = (part + (c - '0')) / 10;
  }
  value += part;
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace gaikaku
