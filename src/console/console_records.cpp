// Key and mouse records to events.
#include "console/console_records.h"

#include "console/key_source.h"

#include <initializer_list>

namespace tvx {
namespace {

constexpr std::uint16_t FirstModifierKey = 0x10; // shift, control, alt
constexpr std::uint16_t LastModifierKey = 0x12;
constexpr std::uint16_t CapsLockKey = 0x14;
constexpr std::uint16_t LeftWindowsKey = 0x5B;
constexpr std::uint16_t RightWindowsKey = 0x5C;
constexpr std::uint16_t NumLockKey = 0x90;
constexpr std::uint16_t ScrollLockKey = 0x91;
constexpr std::uint16_t FirstSidedModifierKey = 0xA0; // left shift ...
constexpr std::uint16_t LastSidedModifierKey = 0xA5;  // ... right alt

// Modifiers need their own test because a press of Shift alone carries no character and would
// otherwise be queued as a sequence key.
bool isModifier(std::uint16_t key) {
  return (key >= FirstModifierKey && key <= LastModifierKey) ||
         key == CapsLockKey || key == LeftWindowsKey ||
         key == RightWindowsKey || key == NumLockKey || key == ScrollLockKey ||
         (key >= FirstSidedModifierKey && key <= LastSidedModifierKey);
}

} // namespace

void ConsoleRecordDecoder::feed(const ConsoleRecord &record,
                                std::vector<InputEvent> &out) {
  switch (record.kind) {
  case ConsoleRecord::Kind::Key:
    // Key-up records are dropped, so a stroke is not counted a second time on release.
    if (!record.keyDown || isModifier(record.virtualKey))
      return;
    // Tested before the character range, so an Escape record whose character is 0 does not end up
    // as a sequence key.
    if (record.virtualKey == VirtualKeyEscape ||
        record.character == EscapeKeyCode) {
      out.push_back({InputEvent::Kind::Key, EscapeKeyCode});
      return;
    }
    // The upper bound keeps the cast lossless: U+011B cut to eight bits would be 0x1B, a false
    // Escape.
    if (record.character > 0 && record.character < 0x100) {
      out.push_back(
          {InputEvent::Kind::Key, static_cast<std::uint8_t>(record.character)});
      return;
    }
    out.push_back({InputEvent::Kind::SequenceKey, SequenceKeyCode});
    return;
  case ConsoleRecord::Kind::Mouse: {
    // Leaves held_ untouched, so the next button record is still compared with the last one that
    // counted.
    if (record.eventFlags &
        (MouseMovedFlag | MouseWheeledFlag | MouseHorizontalWheeledFlag))
      return;
    auto now =
        static_cast<std::uint8_t>(record.buttonState & ConsoleButtonBits);
    // Only changes give events: with held_ 1 and now 3, the left button is silent and the right
    // one gives a press.
    for (std::uint8_t bit : {LeftButtonBit, RightButtonBit, MiddleButtonBit}) {
      if ((now & bit) && !(held_ & bit))
        out.push_back({InputEvent::Kind::ButtonPress, bit});
      else if (!(now & bit) && (held_ & bit))
        out.push_back({InputEvent::Kind::ButtonRelease, bit});
    }
    held_ = now;
    return;
  }
  case ConsoleRecord::Kind::Other:
    return;
  }
}

} // namespace tvx
