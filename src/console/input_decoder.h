// The terminal's input byte stream turned into keys, mouse reports and
// status answers, and the state that the keyboard and pointer read from it.
#pragma once

#include <cstdint>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tvx {

struct InputEvent {
  enum class Kind {
    Key,          // one byte typed; a lone ESC is the code 27
    SequenceKey,  // an escape sequence taken whole (cursor, function, Alt)
    ButtonPress,  // `button` is xterm's number: 0 left, 1 middle, 2 right
    ButtonRelease,
    ReleaseAll,   // a legacy release report, which names no button
    StatusOk,     // the answer CSI 0 n to a status query
  };
  Kind kind;
  std::uint8_t value = 0; // the key code or the button
  friend bool operator==(const InputEvent &, const InputEvent &) = default;
};

/// A pure state machine: bytes may arrive split at any point. ESC at the
/// end of the bytes so far stays pending until more bytes come or the
/// caller's timeout says it was typed alone. ESC directly followed by ESC is
/// the Escape key, the second ESC starting anew. A mouse report whose button
/// code is above 255, or whose numbers do not fit, is neither report nor key.
class InputDecoder {
public:
  void feed(std::span<const std::uint8_t> bytes, std::vector<InputEvent> &out);
  bool pending() const { return state_ != State::Ground; }
  /// No more bytes came in time: a pending ESC is the Escape key, a cut-off
  /// sequence is discarded as one key.
  void timeout(std::vector<InputEvent> &out);

private:
  enum class State { Ground, Escape, Csi, Ss3, LegacyMouse };
  void feedByte(std::uint8_t byte, std::vector<InputEvent> &out);
  void finishCsi(std::uint8_t final, std::vector<InputEvent> &out);

  State state_ = State::Ground;
  std::string params_;
  bool overlong_ = false; // parameter bytes beyond the cap were dropped
  std::uint8_t legacy_[3] = {};
  std::size_t legacyCount_ = 0;
};

/// Mouse driver button bits: bit 0 left, bit 1 right, bit 2 middle.
std::uint8_t driverButtonBit(std::uint8_t xtermButton);
/// The other way: xterm's number for one driver button bit.
std::uint8_t xtermButtonOf(std::uint8_t driverBit);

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

  bool statusSeen() const { return statusSeen_; }
  void clearStatus() { statusSeen_ = false; }
  void clearKeys() { keyCount_ = 0; }
  std::size_t keyCount() const { return keyCount_; }

private:
  // A ring, so that no key ever allocates.
  std::array<std::uint8_t, KeyQueueCapacity> keys_{};
  std::size_t firstKey_ = 0;
  std::size_t keyCount_ = 0;
  std::uint8_t held_ = 0;
  std::uint8_t pressed_ = 0;
  bool statusSeen_ = false;
};

} // namespace tvx
