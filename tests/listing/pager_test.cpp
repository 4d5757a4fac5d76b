// The pager's stop rules, the pointer wait and the Escape check, scripted.
#include "listing/pager.h"

#include "console/console_input.h"
#include "console/console_output.h"
#include "listing/listing_console.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::FakeMouse;

/// Feeds the pager slots (true: the slot printed a line) and gives the
/// entry-line numbers after which "-- More --" came.
std::vector<unsigned> stopsFor(const std::vector<bool> &slots,
                               bool paging = true) {
  StringConsoleOutput out;
  test::ScriptedKeys keys;
  FakeMouse mouse;
  mouse.at(0, 1); // a button always held: each wait ends after its pause
  ListingConsole console(out, keys, &mouse, mouse);
  ListingPager pager(paging, console);
  std::vector<unsigned> stops;
  for (bool printed : slots) {
    // Nothing but the pager writes to `out` in this loop, so text that grew during `slotDone` is
    // the prompt of a stop.
    std::size_t before = out.text().size();
    pager.slotDone(printed);
    if (out.text().size() != before)
      stops.push_back(pager.linesPrinted());
  }
  // The held button makes a wait cost exactly one pause, so a prompt without a wait, or a wait
  // without a prompt, fails here.
  EXPECT_EQ(mouse.pauses, stops.size());
  return stops;
}

std::vector<bool> slots(unsigned count, bool printed = true) {
  return std::vector<bool>(count, printed);
}

// The left run is taken by value because it is the one extended. Chained sums therefore keep the
// slots in the order written, which the stop counts depend on.
std::vector<bool> operator+(std::vector<bool> a, const std::vector<bool> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ListingPager, StopRules) {
  // The expected numbers show two rules: a first stop at 21 lines, then one 23 slots after the
  // last, as in 21 + 23 = 44. With two empty slots among those 23 only 21 lines are added, so that
  // stop reports 42. One empty slot before the 21st line leaves the whole run of 96 without a
  // stop.
  struct Case {
    const char *what;
    std::vector<bool> slots;
    std::vector<unsigned> stops;
    bool paging = true;
  } cases[] = {
      {"every slot a line", slots(96), {21, 44, 67, 90}},
      {"exactly 21 files", slots(21) + slots(3, false), {21}},
      {"a skipped slot among the first 21",
       slots(10) + slots(1, false) + slots(85),
       {}},
      {"later stop on an empty slot", slots(43) + slots(1, false), {21, 43}},
      {"empty slots count towards the later stop",
       slots(21) + slots(2, false) + slots(40),
       {21, 42}},
      // 21 empty slots after the first stop meet the first rule again.
      {"empty slots after the first stop",
       slots(21) + slots(23, false) + slots(40),
       {21, 21, 42}},
      {"paging off", slots(200), {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(stopsFor(c.slots, c.paging), c.stops);
  }
}

TEST(ListingPager, PageStopOutput) {
  StringConsoleOutput out;
  test::ScriptedKeys keys;
  FakeMouse mouse;
  mouse.at(0, 1);
  ListingConsole console(out, keys, &mouse, mouse);
  ListingPager pager(true, console);
  // 21 printed lines are just enough for the first stop, so the prompt is the last thing written.
  for (int i = 0; i < 21; ++i) {
    out.writePiece("L");
    out.lineEnd();
    pager.slotDone(true);
  }
  // Flushed before the wait, so the prompt shows while it lasts.
  EXPECT_EQ(out.flushes(), 1u);
  // The 15 characters are the last line's "L" and line end (3), the prompt (10) and its own line
  // end (2).
  EXPECT_EQ(out.text().substr(out.text().size() - 15), "L\r\n-- More --\r\n");
  // A stop starts the slot count afresh, which is what the distance to the next stop is measured
  // from.
  EXPECT_EQ(pager.slotsSinceStop(), 0u);
}

TEST(PointerWait, OnlyTheFirstWaitResetsTheDriver) {
  FakeMouse mouse;
  mouse.at(0, 1);
  PointerWait pointer(&mouse, mouse);
  pointer.waitForPointerButton();
  pointer.waitForPointerButton();
  // Two waits give a single reset (0), at the very start; what follows are button status calls
  // (3).
  EXPECT_EQ(mouse.functions, (std::vector<std::int16_t>{0, 3, 3, 3}));
}

TEST(PointerWait, ButtonStates) {
  struct Case {
    const char *what;
    FakeMouse mouse;
    unsigned endsAt; // virtual time when the wait ends
  } cases[] = {
      {"held through the pause", FakeMouse().at(0, 1), 200},
      {"right button", FakeMouse().at(0, 2), 200},
      {"pressed after the pause", FakeMouse().at(500, 4), 500},
      {"press and release within the pause",
       FakeMouse().at(50, 1).at(100, 0).at(700, 1), 700},
      {"release before a later press", FakeMouse().at(300, 1), 300},
  };
  // The cases are taken by non-const reference because a wait moves the fake's clock and records
  // its calls.
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    PointerWait pointer(&c.mouse, c.mouse);
    pointer.waitForPointerButton();
    // No wait ends before the pause of 200 is over. A button pressed at 50 and let go at 100 is
    // therefore missed, and that case runs on to the press at 700.
    EXPECT_EQ(c.mouse.now, c.endsAt);
    EXPECT_GT(pointer.buttonState(), 0);
  }
}

TEST(PointerWait, DriverErrorKeepsTheButtonState) {
  FakeMouse mouse;
  // The release at 250 falls after the first wait's end, so the state kept from that wait is
  // "held".
  mouse.at(0, 1).at(250, 0);
  PointerWait pointer(&mouse, mouse);
  pointer.waitForPointerButton(); // ends at 200 with the button held
  mouse.failingStatus = true;
  mouse.now = 1000; // the button is up now, but the driver cannot say so
  pointer.waitForPointerButton();
  EXPECT_EQ(pointer.buttonState(), 1);
  // The kept state still counts as a held button, so the second wait ends after its pause alone:
  // 1000 + 200.
  EXPECT_EQ(mouse.now, 1200u);
}

TEST(PointerWait, NoPointerReturnsAtOnce) {
  FakeMouse waiter;
  PointerWait pointer(nullptr, waiter);
  pointer.waitForPointerButton();
  EXPECT_EQ(waiter.pauses, 0u);
}

TEST(PollEscape, OneKeyPerCheck) {
  // Each check takes one key off the script, even one that is not Escape, so two Escapes in a row
  // are reported by two checks. The fifth check finds no key left and reports None, not the end of
  // input.
  test::ScriptedKeys keys({'a', 0, 27, 27});
  EXPECT_EQ(pollEscape(keys), EscapeCheck::None);
  EXPECT_EQ(pollEscape(keys), EscapeCheck::None);
  EXPECT_EQ(pollEscape(keys), EscapeCheck::Escape);
  EXPECT_EQ(pollEscape(keys), EscapeCheck::Escape);
  EXPECT_EQ(pollEscape(keys), EscapeCheck::None);
  // With the second argument set, the script's end counts as the end of input, but only once the
  // keys before it are used up.
  test::ScriptedKeys ended({'x'}, true);
  EXPECT_EQ(pollEscape(ended), EscapeCheck::None);
  EXPECT_EQ(pollEscape(ended), EscapeCheck::InputEnded);
}

TEST(ClosingPrompt, PromptThenWait) {
  StringConsoleOutput out;
  test::ScriptedKeys keys;
  FakeMouse mouse;
  // The press comes after the pause, so the clock stops at 400 only if the prompt really waits for
  // the button.
  mouse.at(400, 1);
  ListingConsole console(out, keys, &mouse, mouse);
  closingPrompt(console);
  EXPECT_EQ(out.text(), "Press any mouse button to close\r\n");
  EXPECT_EQ(mouse.now, 400u);
}

TEST(ConsoleMouseDriver, AnswersAsAMouseDriver) {
  struct Reader final : InputReader {
    void drain(InputState &state) override {
      ++drains;
      state.apply({InputEvent::Kind::ButtonPress, LeftButtonBit});
      state.apply({InputEvent::Kind::ButtonPress, MiddleButtonBit});
    }
    bool waitForInput() override { return true; }
    bool gone() const override { return false; }
    void switchMouseOn() override { ++switchedOn; }
    void sleep(std::chrono::milliseconds) override {}
    int drains = 0;
    int switchedOn = 0;
  } reader;
  InputState state;
  ConsoleMouseDriver pointer(reader, state);
  PointerRegisters r;
  // A mark in a register that none of the three calls may touch; it is checked at the end.
  r.cx = 77;
  pointer.call(r); // ax 0: reset
  EXPECT_EQ(r.ax, ResetAnswerAx);
  EXPECT_EQ(r.bx, ResetAnswerButtons);
  EXPECT_EQ(reader.switchedOn, 1);
  // A reset switches the mouse on but reads no input; only the status call drains the reader.
  EXPECT_EQ(reader.drains, 0);
  r.ax = ButtonStatusFunction;
  pointer.call(r);
  EXPECT_EQ(r.ax, ButtonStatusFunction); // left as it was
  // The left and middle button bits together, 1 + 4, both applied by the one drain.
  EXPECT_EQ(r.bx, 5);
  EXPECT_EQ(reader.drains, 1);
  r.ax = 7; // a function it does not know: nothing changes
  // Differs from the 5 of the status call, so an answer written by mistake would show.
  r.bx = 9;
  pointer.call(r);
  EXPECT_EQ(r.bx, 9);
  EXPECT_EQ(r.cx, 77);
  EXPECT_EQ(reader.switchedOn, 1);
}

} // namespace
} // namespace tvx
