// Signal handlers for the terminal: restore, stop, continue, re-raise.
#include "console/posix/signal_path.h"

#include "console/posix/terminal_sequences.h"

#include <cerrno>
#include <unistd.h>

namespace tvx {

namespace signal_path {
namespace {

// Every signal whose default action ends the process and that can be caught.
constexpr int EndingSignals[] = {SIGINT,    SIGQUIT, SIGTERM, SIGHUP,
                                 SIGALRM,   SIGUSR1, SIGUSR2, SIGPROF,
                                 SIGVTALRM, SIGXCPU, SIGXFSZ, SIGABRT};
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int HighestSignal = 64;

// Written before the handlers are installed, read there only.
struct State {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t mouseOn = 0;
  int terminalFd = -1;
  int ttyFd = -1;
  termios saved{};
  termios raw{};
  struct sigaction original[HighestSignal + 1]{};
  bool hooked[HighestSignal + 1]{};
};
State state;

/// Only the foreground job owns the terminal: a job continued in the
/// background must not make the shell's terminal raw.
bool inForeground() { return ::tcgetpgrp(state.terminalFd) == ::getpgrp(); }

void giveTerminalBack() {
  if (!state.armed || !inForeground())
    return;
  if (state.mouseOn)
    writeToTerminal(state.ttyFd, MouseOffSequence);
  ::tcsetattr(state.terminalFd, TCSANOW, &state.saved);
}

void takeTerminalAgain() {
  if (!state.armed || !inForeground())
    return;
  ::tcsetattr(state.terminalFd, TCSANOW, &state.raw);
  if (state.mouseOn)
    writeToTerminal(state.ttyFd, MouseOnSequence);
}

void setDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void handledSet(sigset_t &set) {
  sigemptyset(&set);
  for (int sig : EndingSignals)
    sigaddset(&set, sig);
  for (int sig : StopSignals)
    sigaddset(&set, sig);
  sigaddset(&set, SIGCONT);
}

void onEndingSignal(int sig) {
  giveTerminalBack();
  // Delivered with the default action once the handler returns and the
  // signal is unblocked, so the shell sees the signal as the cause.
  setDisposition(sig, SIG_DFL);
  ::raise(sig);
}

void onStopSignal(int sig) {
  int savedErrno = errno;
  giveTerminalBack();
  setDisposition(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig); // stops here until continued
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  handledSet(action.sa_mask);
  ::sigaction(sig, &action, nullptr);
  // The terminal is taken again by the SIGCONT handler, which runs next.
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  // A stop that could not be caught (SIGSTOP) left the terminal to the
  // shell, which may have made it cooked again.
  takeTerminalAgain();
  errno = savedErrno;
}

void hook(int sig, void (*handler)(int), bool keepIgnored) {
  struct sigaction old {};
  ::sigaction(sig, nullptr, &old);
  if (keepIgnored && old.sa_handler == SIG_IGN)
    return;
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: no signal interrupts a restore in progress.
  handledSet(action.sa_mask);
  ::sigaction(sig, &action, &state.original[sig]);
  state.hooked[sig] = true;
}

} // namespace

void arm(int terminalFd, const termios &saved, const termios &raw, int ttyFd) {
  state.terminalFd = terminalFd;
  state.ttyFd = ttyFd;
  state.saved = saved;
  state.raw = raw;
  state.mouseOn = 0;
  state.armed = 1;
  for (int sig : EndingSignals)
    hook(sig, onEndingSignal, true);
  for (int sig : StopSignals)
    hook(sig, onStopSignal, true);
  hook(SIGCONT, onContinue, false);
}

void noteMouse(bool on) { state.mouseOn = on ? 1 : 0; }

void disarm() {
  state.armed = 0;
  state.mouseOn = 0;
  for (int sig = 1; sig <= HighestSignal; ++sig) {
    if (!state.hooked[sig])
      continue;
    ::sigaction(sig, &state.original[sig], nullptr);
    state.hooked[sig] = false;
  }
}

BlockedSignals::BlockedSignals() {
  sigset_t set;
  handledSet(set);
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

BlockedSignals::~BlockedSignals() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace signal_path
} // namespace tvx
