// Signal handlers for the terminal: give back, stop, continue, re-raise.
#include "console/posix/signal_path.h"

#include "console/posix/terminal_owner.h"

#include <array>
#include <cerrno>
#include <unistd.h>

namespace tvx::signal_path {
namespace {

// The signals whose default action does not end a process: those ignored,
// those that stop it and the one that continues it, and the two that no
// program may catch. Every other signal up to SIGRTMAX ends the process.
constexpr int NotEnding[] = {SIGCHLD, SIGURG,  SIGWINCH, SIGCONT, SIGTSTP,
                             SIGTTIN, SIGTTOU, SIGSTOP,  SIGKILL};
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Written before the handlers are installed, read there only.
struct State {
  struct sigaction original[NSIG] {};
  bool hooked[NSIG]{};
};
State state;

// A stack of their own, so that a fault from an overflowing stack still
// reaches the handler that gives the terminal back.
alignas(16) std::array<char, 64 * 1024> handlerStack;

void setDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void handledSet(sigset_t &set) {
  sigemptyset(&set);
  for (int sig = 1; sig < NSIG; ++sig)
    if (state.hooked[sig])
      sigaddset(&set, sig);
}

void onEndingSignal(int sig) {
  terminal_owner::giveBack();
  // Delivered with the default action once the handler returns and the
  // signal is unblocked, so the shell sees the signal as the cause. A fault
  // comes back the same way.
  setDisposition(sig, SIG_DFL);
  ::raise(sig);
}

void onStopSignal(int sig);

void reinstallStopHandler(int sig) {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESTART;
  handledSet(action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void onStopSignal(int sig) {
  int savedErrno = errno;
  // The kernel would discard the stop: tvx keeps the terminal and goes on,
  // as in a shell without job control.
  if (terminal_owner::holdsThroughStops()) {
    errno = savedErrno;
    return;
  }
  terminal_owner::giveBack();
  setDisposition(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig); // stops here until continued
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  reinstallStopHandler(sig);
  // Continued, the SIGCONT handler runs next and takes the terminal again;
  // a stop that did not happen leaves no SIGCONT, so take it here.
  sigset_t pending;
  if (::sigpending(&pending) == 0 && !sigismember(&pending, SIGCONT))
    terminal_owner::take();
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  // Whatever stopped tvx, the terminal may be in other hands now; it is
  // taken only where tvx is in the foreground, and otherwise at a later
  // wait once it is.
  terminal_owner::take();
  errno = savedErrno;
}

void hook(int sig, void (*handler)(int), bool keepIgnored, int flags) {
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0)
    return; // reserved by the C library
  if (keepIgnored && old.sa_handler == SIG_IGN)
    return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  // Filled in below once every signal is known: one handler at a time.
  sigemptyset(&action.sa_mask);
  if (::sigaction(sig, &action, &state.original[sig]) != 0)
    return;
  state.hooked[sig] = true;
}

bool isStop(int sig) {
  for (int stop : StopSignals)
    if (sig == stop)
      return true;
  return false;
}

} // namespace

bool endsByDefault(int sig) {
  if (sig < 1 || sig > SIGRTMAX)
    return false;
  for (int other : NotEnding)
    if (sig == other)
      return false;
  return true;
}

void arm() {
  stack_t stack{};
  stack.ss_sp = handlerStack.data();
  stack.ss_size = handlerStack.size();
  ::sigaltstack(&stack, nullptr);
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    // Writing to a closed pipe is a failed write, not the end of tvx.
    if (sig == SIGPIPE)
      continue;
    if (endsByDefault(sig))
      hook(sig, onEndingSignal, true, SA_ONSTACK);
    else if (isStop(sig))
      hook(sig, onStopSignal, true, SA_RESTART);
  }
  hook(SIGCONT, onContinue, false, SA_RESTART);
  // Each handler runs with every handled signal held off.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!state.hooked[sig])
      continue;
    struct sigaction action {};
    ::sigaction(sig, nullptr, &action);
    handledSet(action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

void disarm() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!state.hooked[sig])
      continue;
    ::sigaction(sig, &state.original[sig], nullptr);
    state.hooked[sig] = false;
  }
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
}

BlockedSignals::BlockedSignals() {
  sigset_t set;
  handledSet(set);
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

BlockedSignals::~BlockedSignals() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace tvx::signal_path
