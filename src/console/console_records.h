// Windows console input records turned into the events the keyboard and the
// pointer read. Kept free of the Windows headers, so that the mapping is
// the same code, and tested, on every platform.
#pragma once

#include "console/input_state.h"

#include <cstdint>
#include <vector>

namespace tvx {

/// What tvx reads of one console input record.
struct ConsoleRecord {
  enum class Kind { Key, Mouse, Other };
  Kind kind = Kind::Other;
  bool keyDown = false;          // key records
  std::uint16_t virtualKey = 0;  // key records
  char16_t character = 0;        // key records: the UTF-16 unit typed, or 0
  std::uint32_t buttonState = 0; // mouse records: the buttons held
  std::uint32_t eventFlags = 0;  // mouse records: move, wheel, double click
};

// The console's own numbers, as its documentation gives them.
inline constexpr std::uint16_t VirtualKeyEscape = 0x1B;
inline constexpr std::uint32_t MouseMovedFlag = 0x0001;
inline constexpr std::uint32_t MouseWheeledFlag = 0x0004;
inline constexpr std::uint32_t MouseHorizontalWheeledFlag = 0x0008;
/// The console's button bits are the mouse driver's: left, right, middle.
inline constexpr std::uint32_t ConsoleButtonBits = 0x0007;

/// Turns records into key and button events. A key-down of Escape (by its
/// key code or its character) is the key 27; other key-downs are keys that
/// are not Escape, and modifier keys (shift, control, alt, the Windows and
/// lock keys, either side) are no keys at all; a press or release record
/// says which buttons are held, and move and wheel records are not buttons,
/// whatever buttons they carry.
class ConsoleRecordDecoder {
public:
  void feed(const ConsoleRecord &record, std::vector<InputEvent> &out);

private:
  std::uint8_t held_ = 0; // driver bits
};

} // namespace tvx
