// The terminal's one owner, in static storage the signal handlers can use.
#include "console/posix/terminal_owner.h"

#include "base/posix/system_calls.h"
#include "console/posix/system_facts.h"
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
  // The terminal refused the sequence that switches reporting on: no click
  // can come, so no wait waits for one.
  volatile sig_atomic_t mouseRefused = 0;
  volatile sig_atomic_t orphaned = 0;
  volatile sig_atomic_t gone = 0; // hung up, or no longer tvx's terminal
  int terminalFd = -1;
  int ttyFd = -1;
  termios found{};
  termios raw{};
};
State state;

enum class Place { Foreground, Background, Gone };

/// Where tvx's process group stands at the terminal. A terminal that has
/// hung up, or is no longer the controlling one, answers no foreground at
/// all: it is gone for good, whatever SIGHUP did.
Place place() {
  if (state.gone || state.terminalFd < 0)
    return Place::Gone;
  pid_t foreground =
      sys::retryInterrupted([] { return sys::tcgetpgrp(state.terminalFd); });
  if (foreground < 0) {
    state.gone = 1;
    return Place::Gone;
  }
  return foreground == sys::getpgrp() ? Place::Foreground : Place::Background;
}

/// The fields tcsetattr sets; two reads of the same settings compare equal.
bool sameSettings(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

/// Sets the terminal, with SIGTTOU deliverable: from the background the
/// kernel itself refuses the call and stops tvx (its handler has nothing to
/// give back), so a stop that lands between the foreground check and the
/// call never sets the shell's terminal. Interrupted, the call is made
/// again only where tvx is in front.
bool applySettings(const termios &settings) {
  sigset_t ttou;
  sigset_t was;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  system_facts::setMask(SIG_UNBLOCK, &ttou, &was);
  int result = 0;
  for (;;) {
    result = sys::tcsetattr(state.terminalFd, TCSANOW, &settings);
    if (result == 0 || errno != EINTR || place() != Place::Foreground)
      break;
  }
  int savedErrno = errno;
  system_facts::setMask(SIG_SETMASK, &was, nullptr);
  errno = savedErrno;
  return result == 0;
}

/// Reporting off from the background, where the terminal may be written
/// unless TOSTOP says otherwise; its settings are not tvx's to touch.
void mouseOffFromBehind() {
  if (!state.mouseOn)
    return;
  termios now{};
  if (sys::retryInterrupted(
          [&] { return sys::tcgetattr(state.terminalFd, &now); }) != 0 ||
      (now.c_lflag & TOSTOP))
    return;
  mouseOff();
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
  state.gone = 0;
  state.armed = 1;
}

void disarm() { state.armed = 0; }

bool inForeground() { return place() == Place::Foreground; }

bool gone() { return state.gone != 0; }

bool mouseRefused() { return state.mouseRefused != 0; }

bool take() {
  if (!state.armed)
    return false;
  switch (place()) {
  case Place::Gone:
    return false;
  case Place::Background:
    // Continued behind the shell: its prompt must not get mouse reports.
    mouseOffFromBehind();
    return false;
  case Place::Foreground:
    break;
  }
  termios now{};
  if (sys::retryInterrupted(
          [&] { return sys::tcgetattr(state.terminalFd, &now); }) != 0)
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
    if (!writeToTerminal(state.ttyFd, MouseOnSequence))
      state.mouseRefused = 1;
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
  if (!state.armed)
    return;
  switch (place()) {
  case Place::Gone:
    return;
  case Place::Background:
    // Ending (or stopping) behind the shell: reporting off where it may
    // be written, the settings left as the shell has them.
    mouseOffFromBehind();
    return;
  case Place::Foreground:
    break;
  }
  if (!state.held)
    return;
  mouseOff();
  applySettings(state.found); // a failure is too late to mend
  state.held = 0;
}

bool holdsThroughStops() { return state.orphaned != 0; }

} // namespace tvx::terminal_owner
