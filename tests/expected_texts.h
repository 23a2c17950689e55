// The program's texts written out independently, for comparing code point for code point.
#pragma once

#include <string>
#include <string_view>

#include "console/utf8.h"

namespace gaikaku::testing {

// The look-alike marks are written as escapes so that the expected texts say which one is meant:
// U+FF0D full-width hyphen-minus, U+30FC long-vowel mark, U+3001 ideographic comma,
// U+FF0C full-width comma, U+FF65 half-width middle dot, U+FF1D full-width equals sign.
inline constexpr char32_t kTitle[] = U"多角形の外角の和";
inline constexpr const char32_t* kMenu[] = {
    U"\uFF11\uFF0E三角形の外角の和を考える\u3002",
    U"\uFF12\uFF0E四角形の外角の和を考える\u3002",
    U"\uFF13\uFF0E五角形の外角の和を考える\u3002",
    U"\uFF14\uFF0E六角形の外角の和を考える\u3002",
};
inline constexpr char32_t kPrompt[] = U"\uFF11\u3001\uFF12\u3001\uFF13\uFF0C\uFF14のキ\uFF0Dを押して下さい\u3002";
inline constexpr char32_t kEnd[] =
    U"終了しますか\u3002\uFF08\uFF59\uFF1D\uFF11\uFF0Cメニュ\u30FC\uFF1D\uFF19\uFF09";
inline constexpr const char32_t* kQuestions[] = {
    U"三角形の外角の和は何度になるのでしょう\u3002",
    U"四角形の外角の和は何度になるのでしょう\u3002",
    U"五角形の外角の和は何度になるのでしょう\u3002",
    U"六角形の外角の和は何度になるのでしょう\u3002",
};
inline constexpr char32_t kTriangleInstruction[] =
    U"矢印キ\uFF0Dを押すと形が変化します\u3002\uFF08変形終了=\uFF11\uFF09";
inline constexpr char32_t kDigitInstruction[] =
    U"矢印キ\uFF0D\u30012\uFF654\uFF656\uFF658キ\uFF0Dを押すと形が変化します\u3002"
    U"\uFF08変形終了\uFF1D\uFF11\uFF09";
inline constexpr char32_t kGathering[] =
    U"何かキ\u30FCを押すと\u3001順に外角を平行移動で集めていきます\u3002\uFF08終了\uFF1D\uFF11\uFF09"
    U"            ";

// The same texts as UTF-8 (by the console's encoder), for comparing with what is handed to the
// console.
inline std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

}  // namespace gaikaku::testing
