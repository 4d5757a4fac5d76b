// What the keyboard and the pointer read, whatever the platform: input
// events, the queue of keys typed and the buttons held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx {

/// The mouse driver's button bits, which events carry on every platform.
inline constexpr std::uint8_t LeftButtonBit = 1;
inline constexpr std::uint8_t RightButtonBit = 2;
inline constexpr std::uint8_t MiddleButtonBit = 4;

/// The code of a key that is no single character (a cursor or function key,
/// an Alt combination): anything but the Escape key's 27 would do.
inline constexpr std::uint8_t SequenceKeyCode = 0;

struct InputEvent {
  enum class Kind {
    Key,         // one character typed; the Escape key is 27
    SequenceKey, // a key that is no single character, taken whole
    ButtonPress, // `value` is the button's driver bit
    ButtonRelease,
    ReleaseAll, // a release that names no button
    Attributes, // the terminal's answer to the device attributes query
  };
  Kind kind;
  std::uint8_t value = 0; // the key code or the button bit
  friend bool operator==(const InputEvent &, const InputEvent &) = default;
};

/// Keys waiting for the Escape checks: no walk makes more than 729 checks,
/// so a longer queue only holds a paste. Later keys are dropped, as by a full
/// keyboard buffer.
inline constexpr std::size_t KeyQueueCapacity = 1024;

/// Keys in the order typed and the buttons held, fed by decoded events.
class InputState {
public:
  void apply(const InputEvent &event);

  bool hasKey() const { return keyCount_ > 0; }
  /// The oldest key; a sequence key gives a code that is never 27.
  std::uint8_t takeKey();

  /// Buttons held now or pressed since forgetPresses: a click whose press
  /// and release arrive in one read is still seen by a polling pass.
  std::uint8_t buttons() const { return held_ | pressed_; }
  /// Forgets presses that were released again: called before blocking for
  /// more input, and at the end of the pause, which does not see a click
  /// made within it.
  void forgetPresses() { pressed_ = 0; }

  /// The buttons held down now, pressed and not yet released.
  std::uint8_t held() const { return held_; }

  bool attributesSeen() const { return attributesSeen_; }
  void clearAttributes() { attributesSeen_ = false; }
  void clearKeys() { keyCount_ = 0; }
  std::size_t keyCount() const { return keyCount_; }

private:
  // A ring, so that no key ever allocates.
  std::array<std::uint8_t, KeyQueueCapacity> keys_{};
  std::size_t firstKey_ = 0;
  std::size_t keyCount_ = 0;
  std::uint8_t held_ = 0;
  std::uint8_t pressed_ = 0;
  bool attributesSeen_ = false;
};

} // namespace tvx
