// Console input records as keys and buttons.
#include "console/console_records.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using Kind = InputEvent::Kind;

ConsoleRecord keyDown(std::uint16_t virtualKey, char16_t character = 0) {
  return {ConsoleRecord::Kind::Key, true, virtualKey, character, 0, 0};
}
ConsoleRecord keyUp(std::uint16_t virtualKey) {
  return {ConsoleRecord::Kind::Key, false, virtualKey, 0, 0, 0};
}
ConsoleRecord mouse(std::uint32_t buttons, std::uint32_t flags = 0) {
  return {ConsoleRecord::Kind::Mouse, false, 0, 0, buttons, flags};
}

TEST(ConsoleRecordDecoder, KeysAndButtons) {
  constexpr std::uint16_t A = 0x41, Up = 0x26, Shift = 0x10, LeftCtrl = 0xA2;
  struct Case {
    const char *what;
    std::vector<ConsoleRecord> records;
    std::vector<InputEvent> events;
  } cases[] = {
      {"Escape down", {keyDown(VirtualKeyEscape, 27)}, {{Kind::Key, 27}}},
      {"Escape up is nothing", {keyUp(VirtualKeyEscape)}, {}},
      {"a letter", {keyDown(A, u'a')}, {{Kind::Key, 'a'}}},
      {"a cursor key", {keyDown(Up)}, {{Kind::SequenceKey, 0}}},
      {"a character past Latin-1", {keyDown(A, u'\u20AC')}, {{Kind::SequenceKey, 0}}},
      {"Ctrl-[ gives 27", {keyDown(0xDB, 27)}, {{Kind::Key, 27}}},
      {"modifiers are no keys", {keyDown(Shift), keyDown(LeftCtrl)}, {}},
      {"left press and release", {mouse(1), mouse(0)},
       {{Kind::ButtonPress, 0}, {Kind::ButtonRelease, 0}}},
      {"right", {mouse(2)}, {{Kind::ButtonPress, 2}}},
      {"middle", {mouse(4)}, {{Kind::ButtonPress, 1}}},
      {"left, then right as well", {mouse(1), mouse(3)},
       {{Kind::ButtonPress, 0}, {Kind::ButtonPress, 2}}},
      {"double click is a press", {mouse(1, 0x2)}, {{Kind::ButtonPress, 0}}},
      {"wheel is no button", {mouse(0x00780000, MouseWheeledFlag)}, {}},
      {"a move with a button held is no press", {mouse(1, MouseMovedFlag)}, {}},
      {"buttons past the third are not ours", {mouse(0x18)}, {}},
      {"focus and the like", {ConsoleRecord{}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleRecordDecoder decoder;
    std::vector<InputEvent> events;
    for (const ConsoleRecord &r : c.records)
      decoder.feed(r, events);
    EXPECT_EQ(events, c.events);
  }
}

TEST(ConsoleRecordDecoder, HeldButtonsInDriverOrder) {
  // Through the same input state as the terminal's reports.
  for (auto [buttons, driver] : {std::pair{1u, 1}, {2u, 2}, {4u, 4}, {7u, 7}}) {
    ConsoleRecordDecoder decoder;
    InputState state;
    std::vector<InputEvent> events;
    decoder.feed(mouse(buttons), events);
    for (const InputEvent &e : events)
      state.apply(e);
    EXPECT_EQ(state.buttons(), driver) << buttons;
  }
}

} // namespace
} // namespace tvx
