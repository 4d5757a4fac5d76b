// Console input records as keys and buttons.
#include "console/console_records.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace tvx {
namespace {

using Kind = InputEvent::Kind;

// The last two fields, buttons and flags, belong to mouse records and stay zero. Without a
// character the decoder has only the key code to go by.
ConsoleRecord keyDown(std::uint16_t virtualKey, char16_t character = 0) {
  return {ConsoleRecord::Kind::Key, true, virtualKey, character, 0, 0};
}
ConsoleRecord keyUp(std::uint16_t virtualKey) {
  return {ConsoleRecord::Kind::Key, false, virtualKey, 0, 0, 0};
}
// The buttons are the whole set held at that moment, not what changed: mouse(1) and then mouse(3)
// mean that the right button joined the left.
ConsoleRecord mouse(std::uint32_t buttons, std::uint32_t flags = 0) {
  return {ConsoleRecord::Kind::Mouse, false, 0, 0, buttons, flags};
}

const InputEvent Escape{Kind::Key, 27};
const InputEvent Sequence{Kind::SequenceKey, SequenceKeyCode};
InputEvent press(std::uint8_t bit) { return {Kind::ButtonPress, bit}; }
InputEvent release(std::uint8_t bit) { return {Kind::ButtonRelease, bit}; }

// Each case compares the complete list of events, so an extra one fails as well as a missing one.
// The wheel rows set a button bit beside the flag, such as the 1 in 0x00780001, so a decoder that
// ignored the flag would report a press. 0x18 sets only bits 3 and 4, above the middle button's
// bit 2.
TEST(ConsoleRecordDecoder, KeysAndButtons) {
  constexpr std::uint16_t A = 0x41, Up = 0x26;
  struct Case {
    const char *what;
    std::vector<ConsoleRecord> records;
    std::vector<InputEvent> events;
  } cases[] = {
      {"Escape by its key code alone",
       {keyDown(VirtualKeyEscape, 0)},
       {Escape}},
      {"Escape by its character alone: Ctrl-[", {keyDown(0xDB, 27)}, {Escape}},
      {"Escape up is nothing", {keyUp(VirtualKeyEscape)}, {}},
      {"a letter", {keyDown(A, u'a')}, {{Kind::Key, 'a'}}},
      {"a cursor key", {keyDown(Up)}, {Sequence}},
      {"a character past Latin-1", {keyDown(A, u'\u20AC')}, {Sequence}},
      {"left press and release",
       {mouse(1), mouse(0)},
       {press(LeftButtonBit), release(LeftButtonBit)}},
      {"right", {mouse(2)}, {press(RightButtonBit)}},
      {"middle", {mouse(4)}, {press(MiddleButtonBit)}},
      {"left, then right as well",
       {mouse(1), mouse(3)},
       {press(LeftButtonBit), press(RightButtonBit)}},
      {"double click is a press", {mouse(1, 0x2)}, {press(LeftButtonBit)}},
      // A wheel record may carry the buttons held while it turns.
      {"wheel is no button", {mouse(0x00780001, MouseWheeledFlag)}, {}},
      {"horizontal wheel is no button",
       {mouse(0x00780004, MouseHorizontalWheeledFlag)},
       {}},
      {"a move with a button held is no press", {mouse(1, MouseMovedFlag)}, {}},
      {"buttons past the third are not ours", {mouse(0x18)}, {}},
      {"focus and the like", {ConsoleRecord{}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new decoder for each case, since it remembers the buttons held: one kept from the "right"
    // row would add a release to the "middle" row.
    ConsoleRecordDecoder decoder;
    std::vector<InputEvent> events;
    for (const ConsoleRecord &r : c.records)
      decoder.feed(r, events);
    EXPECT_EQ(events, c.events);
  }
}

TEST(ConsoleRecordDecoder, ModifierKeysAreNoKeys) {
  struct Modifier {
    const char *name;
    std::uint16_t key;
  } modifiers[] = {
      {"Shift", 0x10},       {"Ctrl", 0x11},         {"Alt", 0x12},
      {"Caps Lock", 0x14},   {"left Windows", 0x5B}, {"right Windows", 0x5C},
      {"Num Lock", 0x90},    {"Scroll Lock", 0x91},  {"left Shift", 0xA0},
      {"right Shift", 0xA1}, {"left Ctrl", 0xA2},    {"right Ctrl", 0xA3},
      {"left Alt", 0xA4},    {"right Alt", 0xA5},
  };
  for (const Modifier &m : modifiers) {
    SCOPED_TRACE(m.name);
    ConsoleRecordDecoder decoder;
    std::vector<InputEvent> events;
    // These records carry no character, so a decoder that did not know the code would report a
    // sequence key, as it does for the neighbours below.
    decoder.feed(keyDown(m.key), events);
    EXPECT_TRUE(events.empty());
  }
  // Their neighbours are keys.
  for (std::uint16_t key : std::initializer_list<std::uint16_t>{
           0x13, 0x15, 0x5A, 0x5D, 0x8F, 0x92, 0x9F, 0xA6}) {
    // The codes lie just outside the modifiers, as 0x13 and 0x15 do around Caps Lock at 0x14, so a
    // range taken one too wide fails here.
    ConsoleRecordDecoder decoder;
    std::vector<InputEvent> events;
    decoder.feed(keyDown(key), events);
    EXPECT_EQ(events, std::vector<InputEvent>{Sequence}) << key;
  }
}

TEST(ConsoleRecordDecoder, HeldButtonsInDriverOrder) {
  // Through the same input state as the terminal's reports.
  for (auto [buttons, driver] : {std::pair{1u, 1}, {2u, 2}, {4u, 4}, {7u, 7}}) {
    ConsoleRecordDecoder decoder;
    InputState state;
    std::vector<InputEvent> events;
    // The single record with 7 must give three presses, one for each bit, which the input state
    // gathers into 7 again.
    decoder.feed(mouse(buttons), events);
    for (const InputEvent &e : events)
      state.apply(e);
    EXPECT_EQ(state.buttons(), driver) << buttons;
  }
}

} // namespace
} // namespace tvx
