// The keyboard as a device: one waiting keystroke at a time.
#pragma once

#include <cstdint>

namespace tvx {

inline constexpr std::uint8_t EscapeKeyCode = 27;

/// One keystroke taken from the keyboard, or none waiting, or (for
/// redirected standard input) the end of the input.
struct KeyRead {
  enum class Status { None, Key, InputEnded };
  Status status = Status::None;
  std::uint8_t code = 0;
};

class KeySource {
public:
  virtual ~KeySource() = default;
  /// Never waits for a key to be typed.
  virtual KeyRead takeKey() = 0;
};

} // namespace tvx
