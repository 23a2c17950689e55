// libFuzzer target: arbitrary bytes become a key stream that runs the whole program, bursts included.
//
// Each input starts a fresh program (zero-filled lesson state, new screen) and runs it on the
// real screen console until its bytes run out or the learner ends the program. At every wait
// with no key pending, one group of bytes is read:
//
//   0x00-0xBF  one key
//   0xC0-0xDF  a burst of 2 to 33 keys typed ahead, one byte each
//   0xE0-0xEF  one key, then 1 to 16 keys typed while the next redraw runs (one byte each)
//   0xF0-0xFD  one key of any character code: the byte that follows
//   0xFE       a fist on the keyboard: 1024 + (next byte) copies of the key after it,
//              more than the key queue holds
//   0xFF       one key (as 0x00-0xBF)
//
// A key byte that is a digit, a lower-case letter, space, return, escape or a cursor key code
// (28-31) is that key; any other byte picks from a table weighted toward the keys the lessons
// answer to.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/frontend.h"
#include "shell/program.h"

namespace gaikaku {
namespace {

constexpr std::array<Key, 32> kWeightedKeys = {
    Key{'1'}, Key{'1'}, Key{'1'}, Key{'2'}, Key{'2'}, Key{'3'}, Key{'4'}, Key{'4'},
    Key{'5'}, Key{'6'}, Key{'6'}, Key{'7'}, Key{'8'}, Key{'8'}, Key{'9'}, Key{'9'},
    Key{'0'}, kKeyRight, kKeyRight, kKeyLeft, kKeyLeft, kKeyUp,   kKeyUp,   kKeyDown,
    kKeyDown, Key{'a'}, Key{'y'}, Key{'q'}, Key{' '}, Key{'\r'}, Key{'\x1b'}, Key{'\x7f'},
};

constexpr bool IsPlainKey(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || b == ' ' || b == '\r' ||
         b == 0x1b || (b >= 28 && b <= 31);
}

constexpr Key KeyOf(std::uint8_t b) {
  return IsPlainKey(b) ? Key{static_cast<char>(b)} : kWeightedKeys[b % kWeightedKeys.size()];
}

class FuzzFrontend final : public Frontend {
 public:
  FuzzFrontend(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::optional<RunEnd> WaitForKey(const ProgramView& /*view*/, KeyQueue& keys) override {
    while (keys.empty()) {
      if (at_ == size_) return RunEnd::InputUsedUp;
      ReadGroup(keys);
    }
    return std::nullopt;
  }

  std::optional<RunEnd> CollectKeys(KeyQueue& keys) override {
    if (typedDuringRedraw_ > 0 && at_ < size_) {
      --typedDuringRedraw_;
      keys.Push(KeyOf(data_[at_++]));
    }
    return std::nullopt;
  }

  // The composed picture holds palette numbers only.
  void CheckPicture(const Screen& screen) {
    screen.Compose(*frame_);
    unsigned bits = 0;
    for (std::uint8_t pixel : *frame_) bits |= pixel;
    if (bits > 15) __builtin_trap();
  }

 private:
  void ReadGroup(KeyQueue& keys) {
    const std::uint8_t code = data_[at_++];
    if (code < 0xC0 || code == 0xFF) {
      keys.Push(KeyOf(code));
    } else if (code < 0xE0) {
      const std::size_t burst = static_cast<std::size_t>(code - 0xC0) + 2;
      for (std::size_t i = 0; i < burst && at_ < size_; ++i) keys.Push(KeyOf(data_[at_++]));
    } else if (code < 0xF0) {
      if (at_ < size_) keys.Push(KeyOf(data_[at_++]));
      typedDuringRedraw_ = static_cast<std::size_t>(code - 0xE0) + 1;
    } else if (code < 0xFE) {
      if (at_ < size_) keys.Push(Key{static_cast<char>(data_[at_++])});
    } else {
      const std::size_t count = at_ < size_ ? KeyQueue::kCapacity + data_[at_++] : 0;
      const Key key = at_ < size_ ? KeyOf(data_[at_++]) : Key{'1'};
      for (std::size_t i = 0; i < count; ++i) keys.Push(key);
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::size_t typedDuringRedraw_ = 0;
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();
};

}  // namespace
}  // namespace gaikaku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gaikaku;
  FuzzFrontend frontend(data, size);
  auto program = std::make_unique<Program>(frontend);
  program->Run();
  frontend.CheckPicture(program->screen());
  return 0;
}
