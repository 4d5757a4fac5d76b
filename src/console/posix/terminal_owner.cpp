// The terminal's one owner, in static storage the signal handlers can use.
#include "console/posix/terminal_owner.h"

#include "base/posix/system_calls.h"
#include "console/posix/terminal_sequences.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tvx::terminal_owner {
namespace {

struct State {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t held = 0;        // the terminal has tvx's settings
  volatile sig_atomic_t mouseWanted = 0; // reporting is part of them
  volatile sig_atomic_t mouseOn = 0;     // the last sequence sent was "on"
  volatile sig_atomic_t orphaned = 0;
  int terminalFd = -1;
  int ttyFd = -1;
  termios found{};
  termios raw{};
};
State state;

/// The fields tcsetattr sets; two reads of the same settings compare equal.
bool sameSettings(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool applySettings(const termios &settings) {
  return sys::retryInterrupted([&] {
           return sys::tcsetattr(state.terminalFd, TCSANOW, &settings);
         }) == 0;
}

} // namespace

void arm(int terminalFd, const termios &found, const termios &raw, int ttyFd,
         bool orphaned) {
  state.terminalFd = terminalFd;
  state.ttyFd = ttyFd;
  state.found = found;
  state.raw = raw;
  state.orphaned = orphaned ? 1 : 0;
  state.held = 0;
  state.mouseWanted = 0;
  state.mouseOn = 0;
  state.armed = 1;
}

void disarm() { state.armed = 0; }

bool inForeground() {
  return state.terminalFd >= 0 && ::tcgetpgrp(state.terminalFd) == ::getpgrp();
}

bool take() {
  if (!state.armed || !inForeground())
    return false;
  termios now{};
  if (sys::tcgetattr(state.terminalFd, &now) != 0)
    return false;
  if (!state.held || !sameSettings(now, state.raw)) {
    // Someone else set the terminal while tvx was away (a shell, after a
    // stop that could not be caught): reporting may have gone with it.
    if (!applySettings(state.raw))
      return false;
    state.mouseOn = 0;
  }
  state.held = 1;
  if (state.mouseWanted && !state.mouseOn) {
    // Noted first, so that a signal right after the write switches it off.
    state.mouseOn = 1;
    writeToTerminal(state.ttyFd, MouseOnSequence);
  }
  return true;
}

void wantMouse() {
  state.mouseWanted = 1;
  take();
}

bool mouseWanted() { return state.mouseWanted != 0; }

void mouseOff() {
  if (!state.mouseOn)
    return;
  writeToTerminal(state.ttyFd, MouseOffSequence);
  state.mouseOn = 0;
}

void giveBack() {
  if (!state.armed || !state.held || !inForeground())
    return;
  mouseOff();
  applySettings(state.found); // a failure is too late to mend
  state.held = 0;
}

bool holdsThroughStops() { return state.orphaned != 0; }

} // namespace tvx::terminal_owner
