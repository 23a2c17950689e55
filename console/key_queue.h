// The queue of typed keys between a front end and the program; fixed size, no allocation.
#pragma once

#include <array>
#include <cstddef>

#include "console/key.h"

namespace gaikaku {

class KeyQueue {
 public:
  // Like a keyboard buffer, a full queue drops the newest key; the program discards keys
  // typed during a redraw anyway.
  static constexpr std::size_t kCapacity = 1024;

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // False when the key was dropped (queue full, or the empty key).
  bool Push(Key key) {
    if (key.empty() || count_ == kCapacity) return false;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
    return true;
  }

  // The oldest key, left in the queue; the empty key when there is none.
  Key Front() const { return count_ == 0 ? Key{} : keys_[head_]; }

  // The oldest key, or the empty key when there is none.
  Key Pop() {
    if (count_ == 0) return Key{};
    const Key key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
  }

 private:
  std::array<Key, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace gaikaku
