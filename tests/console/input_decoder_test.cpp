// Decoding the terminal's input stream.
#include "console/input_decoder.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using Kind = InputEvent::Kind;

std::vector<InputEvent> decode(std::string_view bytes, bool timeout = true) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                         bytes.size()),
               events);
  if (timeout)
    decoder.timeout(events);
  return events;
}

InputEvent key(std::uint8_t code) { return {Kind::Key, code}; }
const InputEvent Sequence{Kind::SequenceKey, 0};
InputEvent press(std::uint8_t b) { return {Kind::ButtonPress, b}; }
InputEvent release(std::uint8_t b) { return {Kind::ButtonRelease, b}; }

TEST(InputDecoder, Shapes) {
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<InputEvent> events;
  } cases[] = {
      {"plain keys", "ab\r", {key('a'), key('b'), key('\r')}},
      {"lone escape", "\x1b", {key(27)}},
      {"cursor up", "\x1b[A", {Sequence}},
      {"F5", "\x1b[15~", {Sequence}},
      {"SS3 F1", "\x1bOP", {Sequence}},
      {"Alt+x", "\x1bx", {Sequence}},
      {"sequence then key", "\x1b[Bq", {Sequence, key('q')}},
      {"SGR left press and release", "\x1b[<0;12;5M\x1b[<0;12;5m",
       {press(0), release(0)}},
      {"SGR right, middle", "\x1b[<2;1;1M\x1b[<1;1;1M", {press(2), press(1)}},
      {"SGR with modifiers", "\x1b[<16;1;1M", {press(0)}},
      {"SGR wheel is no button", "\x1b[<64;1;1M\x1b[<65;1;1M", {}},
      {"SGR motion is ignored", "\x1b[<32;3;3M", {}},
      {"legacy press and release", "\x1b[M !!\x1b[M#!!",
       {press(0), {Kind::ReleaseAll, 0}}},
      {"legacy wheel", "\x1b[M`!!", {}},
      {"status answer", "\x1b[0n", {{Kind::StatusOk, 0}}},
      {"other report", "\x1b[3n", {Sequence}},
      {"cut-off sequence", "\x1b[1;", {Sequence}},
      {"control byte breaks a sequence", "\x1b[1\x03", {Sequence, key(3)}},
      {"Escape twice", "\x1b\x1b", {key(27), key(27)}},
      {"Escape, then a cursor key", "\x1b\x1b[A", {key(27), Sequence}},
      {"Escape, then a report", "\x1b\x1b[<0;1;1M", {key(27), press(0)}},
      {"SS3 cut by a report", "\x1bO\x1b[<0;1;1M", {Sequence, press(0)}},
      {"legacy report cut by a control byte", "\x1b[M \x03", {Sequence, key(3)}},
      {"legacy report cut by Escape", "\x1b[M\x1b\x1b", {Sequence, key(27), key(27)}},
      {"button code 256 is nothing", "\x1b[<256;10;5M", {}},
      {"button code 2^32 is nothing", "\x1b[<4294967296;10;5M", {}},
      {"a column past the field is nothing", "\x1b[<0;99999999999;5M", {}},
      {"a report short of a field is nothing", "\x1b[<0;10M", {}},
      {"button 255 is a wheel of the last kind", "\x1b[<255;1;1M", {}},
      {"overlong CSI is one key", "\x1b[" + std::string(1000, '1') + "~", {Sequence}},
      {"overlong report is one key", "\x1b[<" + std::string(40, '0') + ";1;1M", {Sequence}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes), c.events);
  }
}

TEST(InputDecoder, SplitAnywhere) {
  std::string stream = "a\x1b[<0;12;5M\x1b[15~\x1b[<0;12;5mz";
  std::vector<InputEvent> whole = decode(stream);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    auto bytes = reinterpret_cast<const std::uint8_t *>(stream.data());
    decoder.feed(std::span(bytes, cut), events);
    decoder.feed(std::span(bytes + cut, stream.size() - cut), events);
    EXPECT_EQ(events, whole) << cut;
  }
}

TEST(InputDecoder, EscapeStaysPendingUntilTimeout) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  const std::uint8_t esc = 27;
  decoder.feed(std::span(&esc, 1), events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.timeout(events);
  EXPECT_EQ(events, (std::vector<InputEvent>{key(27)}));
  EXPECT_FALSE(decoder.pending());
}

TEST(InputDecoder, OverlongSequenceIsBounded) {
  // Taken whole, not re-fed as keys; and the next report still decodes.
  std::string bytes = "\x1b[" + std::string(1000, '1') + "~\x1b[<0;1;1M";
  EXPECT_EQ(decode(bytes), (std::vector<InputEvent>{Sequence, press(0)}));
}

TEST(InputState, AFullQueueDropsLaterKeys) {
  InputState state;
  for (std::size_t i = 0; i < KeyQueueCapacity + 10; ++i)
    state.apply(key(static_cast<std::uint8_t>('a' + i % 26)));
  EXPECT_EQ(state.keyCount(), KeyQueueCapacity);
  EXPECT_EQ(state.takeKey(), 'a');
  state.apply(key(27));
  std::uint8_t last = 0;
  while (state.hasKey())
    last = state.takeKey();
  EXPECT_EQ(last, 27); // a freed place takes the next key
}

TEST(InputState, ButtonsInDriverOrder) {
  struct Case {
    std::vector<InputEvent> events;
    std::uint8_t buttons;
  } cases[] = {
      {{press(0)}, 0b001},
      {{press(2)}, 0b010},
      {{press(1)}, 0b100},
      {{press(0), press(2), release(0)}, 0b011}, // released since, still seen
  };
  for (const Case &c : cases) {
    InputState state;
    for (const InputEvent &e : c.events)
      state.apply(e);
    EXPECT_EQ(state.buttons(), c.buttons);
  }
}

TEST(InputState, AClickCountsUntilForgotten) {
  InputState state;
  state.apply(press(0));
  state.apply(release(0));
  // Both status calls of a polling pass see it.
  EXPECT_EQ(state.buttons(), 1);
  EXPECT_EQ(state.buttons(), 1);
  state.forgetPresses();
  EXPECT_EQ(state.buttons(), 0);
  state.apply(press(2));
  state.forgetPresses();
  EXPECT_EQ(state.buttons(), 2);
  state.apply({Kind::ReleaseAll, 0});
  EXPECT_EQ(state.buttons(), 0);
}

TEST(InputState, PauseForgetsAClickButNotAHeldButton) {
  InputState clicked;
  clicked.apply(press(0));
  clicked.apply(release(0));
  clicked.forgetPresses();
  EXPECT_EQ(clicked.buttons(), 0);
  InputState held;
  held.apply(press(0));
  held.forgetPresses();
  EXPECT_EQ(held.buttons(), 1);
}

TEST(InputState, KeysInOrderAndMouseReportsAreNoKeys) {
  InputState state;
  for (const InputEvent &e : decode("x\x1b[<0;1;1M\x1b[A\x1b"))
    state.apply(e);
  ASSERT_TRUE(state.hasKey());
  EXPECT_EQ(state.takeKey(), 'x');
  EXPECT_NE(state.takeKey(), 27);
  EXPECT_EQ(state.takeKey(), 27);
  EXPECT_FALSE(state.hasKey());
}

} // namespace
} // namespace tvx
