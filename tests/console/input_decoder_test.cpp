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
const InputEvent Sequence{Kind::SequenceKey, SequenceKeyCode};
// Events carry the mouse driver's bits, whatever xterm numbers a button.
const InputEvent LeftPress{Kind::ButtonPress, LeftButtonBit};
const InputEvent LeftRelease{Kind::ButtonRelease, LeftButtonBit};
const InputEvent RightPress{Kind::ButtonPress, RightButtonBit};
const InputEvent MiddlePress{Kind::ButtonPress, MiddleButtonBit};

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
      {"SGR left press and release",
       "\x1b[<0;12;5M\x1b[<0;12;5m",
       {LeftPress, LeftRelease}},
      {"SGR right (xterm's 2), middle (xterm's 1)",
       "\x1b[<2;1;1M\x1b[<1;1;1M",
       {RightPress, MiddlePress}},
      {"SGR with modifiers", "\x1b[<16;1;1M", {LeftPress}},
      {"SGR wheel is no button", "\x1b[<64;1;1M\x1b[<65;1;1M", {}},
      {"SGR motion is ignored", "\x1b[<32;3;3M", {}},
      {"legacy press and release",
       "\x1b[M !!\x1b[M#!!",
       {LeftPress, {Kind::ReleaseAll, 0}}},
      {"legacy right and middle",
       "\x1b[M\"!!\x1b[M!!!",
       {RightPress, MiddlePress}},
      // 0x7F is column or row 95, no control byte.
      {"legacy report at column 95", "\x1b[M \x7F!", {LeftPress}},
      {"legacy report at row 95", "\x1b[M !\x7F", {LeftPress}},
      {"legacy wheel", "\x1b[M`!!", {}},
      {"attributes, as xterm answers",
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       {{Kind::Attributes, 0}}},
      {"attributes, as VTE answers", "\x1b[?65;1;9c", {{Kind::Attributes, 0}}},
      {"attributes longer than the fields kept",
       "\x1b[?" + std::string(40, '1') + "c",
       {{Kind::Attributes, 0}}},
      // What a terminal answers to other queries is no answer of the fence.
      {"secondary attributes", "\x1b[>41;354;0c", {Sequence}},
      {"status report", "\x1b[0n", {Sequence}},
      {"cut-off sequence", "\x1b[1;", {Sequence}},
      {"control byte breaks a sequence", "\x1b[1\x03", {Sequence, key(3)}},
      {"Escape twice", "\x1b\x1b", {key(27), key(27)}},
      {"Escape, then a cursor key", "\x1b\x1b[A", {key(27), Sequence}},
      {"Escape, then a report", "\x1b\x1b[<0;1;1M", {key(27), LeftPress}},
      {"SS3 cut by a report", "\x1bO\x1b[<0;1;1M", {Sequence, LeftPress}},
      {"legacy report cut by a control byte",
       "\x1b[M \x03",
       {Sequence, key(3)}},
      {"legacy report cut by Escape",
       "\x1b[M\x1b\x1b",
       {Sequence, key(27), key(27)}},
      {"button code 256 is nothing", "\x1b[<256;10;5M", {}},
      {"button code 2^32 is nothing", "\x1b[<4294967296;10;5M", {}},
      {"a column past the field is nothing", "\x1b[<0;99999999999;5M", {}},
      {"a report short of a field is nothing", "\x1b[<0;10M", {}},
      {"button 255 is a wheel of the last kind", "\x1b[<255;1;1M", {}},
      {"overlong CSI is one key",
       "\x1b[" + std::string(1000, '1') + "~",
       {Sequence}},
      // Numbers too large for the fields: no report, and no key either.
      {"overlong report is nothing",
       "\x1b[<" + std::string(40, '0') + ";1;1M",
       {}},
      // Cut to its first 32 parameter bytes it would read as a press.
      {"overlong report whose cut fields parse is nothing",
       "\x1b[<0;1;" + std::string(40, '0') + "1M",
       {}},
      {"overlong release is nothing",
       "\x1b[<0;1;" + std::string(40, '9') + "m",
       {}},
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
  EXPECT_EQ(decode(bytes), (std::vector<InputEvent>{Sequence, LeftPress}));
}

TEST(InputState, TheKeyQueueHoldsEveryCheckOfTheLongestWalk) {
  // 729 sectors, so 729 checks at most: 728 keys and then Escape are all
  // held, and the Escape is still there for the last check.
  InputState state;
  for (int i = 0; i < 728; ++i)
    state.apply(key('x'));
  state.apply(key(27));
  unsigned taken = 0;
  std::uint8_t last = 0;
  while (state.hasKey()) {
    last = state.takeKey();
    ++taken;
  }
  EXPECT_EQ(taken, 729u);
  EXPECT_EQ(last, 27);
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

TEST(InputState, HeldButtonsAreTheEventsBits) {
  InputState state;
  state.apply(LeftPress);
  state.apply(RightPress);
  state.apply(LeftRelease);
  EXPECT_EQ(state.buttons(),
            LeftButtonBit | RightButtonBit); // released since, still seen
  state.forgetPresses();
  EXPECT_EQ(state.buttons(), RightButtonBit);
}

TEST(InputState, AClickCountsUntilForgotten) {
  InputState state;
  state.apply(LeftPress);
  state.apply(LeftRelease);
  // Both status calls of a polling pass see it.
  EXPECT_EQ(state.buttons(), LeftButtonBit);
  EXPECT_EQ(state.buttons(), LeftButtonBit);
  state.forgetPresses();
  EXPECT_EQ(state.buttons(), 0);
  state.apply(RightPress);
  state.forgetPresses();
  EXPECT_EQ(state.buttons(), RightButtonBit);
  state.apply({Kind::ReleaseAll, 0});
  EXPECT_EQ(state.buttons(), 0);
}

TEST(InputState, PauseForgetsAClickButNotAHeldButton) {
  InputState clicked;
  clicked.apply(LeftPress);
  clicked.apply(LeftRelease);
  clicked.forgetPresses();
  EXPECT_EQ(clicked.buttons(), 0);
  InputState held;
  held.apply(LeftPress);
  held.forgetPresses();
  EXPECT_EQ(held.buttons(), LeftButtonBit);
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

/// A terminal whose bytes arrive in chunks at given times; the decoder's
/// waits move a virtual clock instead of taking real time.
class ScriptedStream final : public ByteStream {
public:
  ScriptedStream &at(unsigned ms, std::string bytes) {
    chunks_.push_back({ms, std::move(bytes)});
    return *this;
  }
  std::size_t read(std::span<std::uint8_t> into,
                   std::chrono::milliseconds wait) override {
    waits.push_back(static_cast<unsigned>(wait.count()));
    if (chunks_.empty() || chunks_.front().ms > now + wait.count()) {
      now += static_cast<unsigned>(wait.count());
      return 0;
    }
    now = std::max(now, chunks_.front().ms);
    std::string bytes = std::move(chunks_.front().bytes);
    chunks_.erase(chunks_.begin());
    std::copy(bytes.begin(), bytes.end(), into.begin());
    return bytes.size();
  }
  unsigned now = 0;
  std::vector<unsigned> waits;

private:
  struct Chunk {
    unsigned ms;
    std::string bytes;
  };
  std::vector<Chunk> chunks_;
};

std::vector<std::uint8_t> keysOf(InputState &state) {
  std::vector<std::uint8_t> keys;
  while (state.hasKey())
    keys.push_back(state.takeKey());
  return keys;
}

TEST(TerminalStreamDecoder, TheRestOfASequenceIsWaitedForBriefly) {
  const auto wait = static_cast<unsigned>(EscapeSequenceWait.count());
  struct Case {
    const char *what;
    ScriptedStream stream;
    std::vector<std::uint8_t> keys;
  } cases[] = {
      {"a cursor key whose bytes come 5 ms apart",
       ScriptedStream().at(0, "").at(5, "[A"),
       {SequenceKeyCode}},
      {"the rest just within the wait",
       ScriptedStream().at(0, "").at(wait, "[A"),
       {SequenceKeyCode}},
      {"Escape, then keys typed later",
       ScriptedStream().at(0, "").at(wait + 1, "[A"),
       {27}},
      {"a report cut short is one key",
       ScriptedStream().at(0, "[<0;1"),
       {SequenceKeyCode}},
      {"plain keys wait for nothing", ScriptedStream().at(0, "ab"), {'a', 'b'}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStreamDecoder decoder;
    InputState state;
    decoder.drain(c.stream, state);
    EXPECT_EQ(keysOf(state), c.keys);
    // Waiting only ever for the rest of a sequence, and only that long.
    for (unsigned w : c.stream.waits)
      EXPECT_TRUE(w == 0 || w == wait) << w;
  }
  // Nothing pending: one look, no wait.
  ScriptedStream quiet;
  TerminalStreamDecoder decoder;
  InputState state;
  decoder.drain(quiet, state);
  EXPECT_EQ(quiet.waits, std::vector<unsigned>{0});
}

} // namespace
} // namespace tvx
