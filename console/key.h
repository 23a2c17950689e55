// One typed key as the lessons see it: a one-character string, or the empty string.
#pragma once

namespace gaikaku {

class Key {
 public:
  constexpr Key() = default;
  constexpr explicit Key(char code) : code_(code) {}

  constexpr bool empty() const { return code_ == '\0'; }
  constexpr char code() const { return code_; }

  friend constexpr bool operator==(Key, Key) = default;

 private:
  char code_ = '\0';
};

// Whether a front end passes on the repeats of a held key. "1" ends editing, gathering and the
// program: a pupil leaning on it must not run a lesson through, so it acts once per press.
constexpr bool RepeatsWhenHeld(Key key) { return key != Key{'1'}; }

// The cursor keys arrive as these control characters.
inline constexpr Key kKeyRight{'\x1c'};
inline constexpr Key kKeyLeft{'\x1d'};
inline constexpr Key kKeyUp{'\x1e'};
inline constexpr Key kKeyDown{'\x1f'};

}  // namespace gaikaku
