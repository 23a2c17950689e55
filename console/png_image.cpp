// PNG encoding with no library: chunks, CRC-32, and a small deflate of runs and repeated rows.
#include "console/png_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "console/paper_palette.h"

namespace gaikaku {

namespace {

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = start; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFFU] ^ (crc >> 8);
  PutU32(out, crc ^ 0xFFFFFFFFU);
}

// Deflate's bit order: fields from the least significant bit up, Huffman codes from their
// most significant bit.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void Bits(std::uint32_t value, int count) {
    acc_ |= static_cast<std::uint64_t>(value) << fill_;
    fill_ += count;
    while (fill_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      fill_ -= 8;
    }
  }
  void Code(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1U) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Flush() {
    if (fill_ > 0) Bits(0, 8 - fill_);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t acc_ = 0;
  int fill_ = 0;
};

// The fixed Huffman code of a literal/length symbol (0-287).
void PutSymbol(BitWriter& bits, int symbol) {
  const auto s = static_cast<std::uint32_t>(symbol);
  if (symbol < 144) {
    bits.Code(0x30 + s, 8);
  } else if (symbol < 256) {
    bits.Code(0x190 + s - 144, 9);
  } else if (symbol < 280) {
    bits.Code(s - 256, 7);
  } else {
    bits.Code(0xC0 + s - 280, 8);
  }
}

struct CodeRange {
  int base;
  int extra;
};

constexpr std::array<CodeRange, 29> kLengths = {{
    {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},
    {11, 1},  {13, 1},  {15, 1},  {17, 1},  {19, 2},  {23, 2},  {27, 2},  {31, 2},
    {35, 3},  {43, 3},  {51, 3},  {59, 3},  {67, 4},  {83, 4},  {99, 4},  {115, 4},
    {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
}};

constexpr std::array<CodeRange, 30> kDistances = {{
    {1, 0},     {2, 0},     {3, 0},     {4, 0},     {5, 1},     {7, 1},     {9, 2},
    {13, 2},    {17, 3},    {25, 3},    {33, 4},    {49, 4},    {65, 5},    {97, 5},
    {129, 6},   {193, 6},   {257, 7},   {385, 7},   {513, 8},   {769, 8},   {1025, 9},
    {1537, 9},  {2049, 10}, {3073, 10}, {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12},
    {16385, 13}, {24577, 13},
}};

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMaxDistance = 32768;

// The last entry of `table` whose base is at most `value`: its index and the extra bits' value.
template <std::size_t N>
std::pair<int, std::uint32_t> RangeOf(const std::array<CodeRange, N>& table, std::size_t value) {
  std::size_t i = N - 1;
  while (static_cast<std::size_t>(table[i].base) > value) --i;
  return {static_cast<int>(i), static_cast<std::uint32_t>(value - static_cast<std::size_t>(table[i].base))};
}

void PutMatch(BitWriter& bits, std::size_t length, std::size_t distance) {
  const auto [length_code, length_extra] = RangeOf(kLengths, length);
  PutSymbol(bits, 257 + length_code);
  bits.Bits(length_extra, kLengths[static_cast<std::size_t>(length_code)].extra);
  const auto [distance_code, distance_extra] = RangeOf(kDistances, distance);
  bits.Code(static_cast<std::uint32_t>(distance_code), 5);
  bits.Bits(distance_extra, kDistances[static_cast<std::size_t>(distance_code)].extra);
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  constexpr std::size_t kChunk = 5552;  // the most bytes before b could pass 2^32
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    const std::size_t end = std::min(data.size(), at + kChunk);
    for (std::size_t i = at; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= 65521U;
    b %= 65521U;
  }
  return (b << 16) | a;
}

// A zlib stream of one fixed-Huffman deflate block. The picture repeats itself in two ways,
// and only those are looked for: runs of one colour (distance 1) and the row above (`stride`
// back), which whole-number enlargement repeats and a picture row often nearly is. Any inflater
// reads it.
std::vector<std::uint8_t> ZlibCompressed(const std::vector<std::uint8_t>& raw, std::size_t stride) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  BitWriter bits(out);
  bits.Bits(1, 1);  // the last block
  bits.Bits(1, 2);  // fixed Huffman codes
  const std::array<std::size_t, 2> distances = {1, stride};
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t limit = std::min(kMaxMatch, raw.size() - at);
    std::size_t best_length = 0;
    std::size_t best_distance = 0;
    for (std::size_t distance : distances) {
      if (distance > at || distance > kMaxDistance) continue;
      std::size_t length = 0;
      while (length < limit && raw[at + length] == raw[at + length - distance]) ++length;
      if (length > best_length) {
        best_length = length;
        best_distance = distance;
      }
    }
    if (best_length >= kMinMatch) {
      PutMatch(bits, best_length, best_distance);
      at += best_length;
    } else {
      PutSymbol(bits, raw[at]);
      ++at;
    }
  }
  PutSymbol(bits, 256);  // end of block
  bits.Flush();
  PutU32(out, Adler32(raw));
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Frame& frame, int scale, PictureColours colours) {
  scale = std::clamp(scale, 1, 8);
  const auto width = static_cast<std::size_t>(kSurfaceWidth * scale);
  const auto height = static_cast<std::size_t>(kSurfaceHeight * scale);

  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {4, 3, 0, 0, 0});  // 4 bits, indexed colour, no interlace

  // The picture's palette numbers stay as they are; the colour table says what they look like.
  std::vector<std::uint8_t> table;
  for (const Rgb& c : PaletteFor(colours)) table.insert(table.end(), {c.r, c.g, c.b});

  // Each row: filter type 0, then two device pixels a byte, the left one in the high half.
  // Every width is even (640 times the scale).
  const std::size_t stride = width / 2 + 1;
  std::vector<std::uint8_t> raw;
  raw.reserve(stride * height);
  const auto s = static_cast<std::size_t>(scale);
  for (std::size_t y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::size_t row = y / s * kSurfaceWidth;
    for (std::size_t x = 0; x < width; x += 2) {
      const std::uint8_t left = PaletteIndex(frame[row + x / s]);
      const std::uint8_t right = PaletteIndex(frame[row + (x + 1) / s]);
      raw.push_back(static_cast<std::uint8_t>(left << 4 | right));
    }
  }

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", table);
  PutChunk(png, "IDAT", ZlibCompressed(raw, stride));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace gaikaku
