// The console's UTF-8 reader and writer at every boundary of the encoding: the lead bytes, the
// shortest forms, the surrogates, the last character, and sequences cut short.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/utf8.h"

namespace gaikaku {
namespace {

constexpr char32_t kBad = kReplacementCharacter;

struct DecodeCase {
  std::string bytes;
  std::vector<char32_t> characters;  // what the bytes read as, one by one
};

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out += static_cast<char>(v);
  return out;
}

TEST(Utf8, DecodesAtEveryBoundaryAndSkipsOneByteOfAMalformedSequence) {
  const DecodeCase cases[] = {
      {Bytes({0x00}), {0x00}},
      {Bytes({0x7F}), {0x7F}},
      {Bytes({0x80}), {kBad}},                          // a continuation byte alone
      {Bytes({0xBF}), {kBad}},
      {Bytes({0xC0, 0x80}), {kBad, kBad}},              // leads that could only be overlong
      {Bytes({0xC1, 0xBF}), {kBad, kBad}},
      {Bytes({0xC2, 0x80}), {0x80}},                    // the first two-byte character
      {Bytes({0xDF, 0xBF}), {0x7FF}},                   // the last
      {Bytes({0xE0, 0x9F, 0xBF}), {kBad, kBad, kBad}},  // U+07FF in three bytes: overlong
      {Bytes({0xE0, 0xA0, 0x80}), {0x800}},
      {Bytes({0xED, 0x9F, 0xBF}), {0xD7FF}},            // just below the surrogates
      {Bytes({0xED, 0xA0, 0x80}), {kBad, kBad, kBad}},  // U+D800
      {Bytes({0xED, 0xBF, 0xBF}), {kBad, kBad, kBad}},  // U+DFFF
      {Bytes({0xEE, 0x80, 0x80}), {0xE000}},
      {Bytes({0xEF, 0xBF, 0xBF}), {0xFFFF}},
      {Bytes({0xF0, 0x8F, 0xBF, 0xBF}), {kBad, kBad, kBad, kBad}},  // U+FFFF in four: overlong
      {Bytes({0xF0, 0x90, 0x80, 0x80}), {0x10000}},
      {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), {0x10FFFF}},                // the last character
      {Bytes({0xF4, 0x90, 0x80, 0x80}), {kBad, kBad, kBad, kBad}},  // past it
      {Bytes({0xF5, 0x80, 0x80, 0x80}), {kBad, kBad, kBad, kBad}},
      {Bytes({0xFF}), {kBad}},
      {Bytes({0xE6, 0xBC}), {kBad, kBad}},              // cut short at the end
      {Bytes({0xE6, 0xBC, 0xA2}), {U'漢'}},
      {Bytes({0xE6, 0x41, 0xA2}), {kBad, U'A', kBad}},  // a byte that is no continuation
      {Bytes({0xF0, 0x9F, 0x98}), {kBad, kBad, kBad}},
  };
  for (const DecodeCase& c : cases) {
    std::vector<char32_t> read;
    for (std::size_t pos = 0; pos < c.bytes.size();) read.push_back(DecodeUtf8(c.bytes, pos));
    std::string shown;
    for (char b : c.bytes) shown += std::to_string(static_cast<unsigned char>(b)) + " ";
    EXPECT_EQ(read, c.characters) << shown;
  }
}

TEST(Utf8, WritesTheShortestFormThatReadsBack) {
  const std::pair<char32_t, std::string> cases[] = {
      {0x7F, Bytes({0x7F})},
      {0x80, Bytes({0xC2, 0x80})},
      {0x7FF, Bytes({0xDF, 0xBF})},
      {0x800, Bytes({0xE0, 0xA0, 0x80})},
      {0xFFFF, Bytes({0xEF, 0xBF, 0xBF})},
      {0x10000, Bytes({0xF0, 0x90, 0x80, 0x80})},
      {0x10FFFF, Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
  };
  for (const auto& [character, bytes] : cases) {
    std::string out;
    AppendUtf8(out, character);
    EXPECT_EQ(out, bytes) << static_cast<unsigned>(character);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(out, pos), character);
    EXPECT_EQ(pos, out.size());
  }
}

TEST(Utf8, HalfWidthColumnsEndWhereTheirRangesEnd) {
  const std::pair<char32_t, int> cases[] = {
      {0x1F, 2},   {0x20, 1},   {0x7E, 1},   {0x7F, 2},
      {0xFF60, 2}, {0xFF61, 1}, {0xFF9F, 1}, {0xFFA0, 2},
  };
  for (const auto& [character, columns] : cases) {
    EXPECT_EQ(ColumnsOf(character), columns) << static_cast<unsigned>(character);
  }
}

}  // namespace
}  // namespace gaikaku
