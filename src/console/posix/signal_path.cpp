// Signal handlers for the terminal: give back, stop, continue, re-raise.
#include "console/posix/signal_path.h"

#include "console/posix/system_facts.h"
#include "console/posix/terminal_owner.h"

#include <array>
#include <cerrno>

namespace tvx::signal_path {
namespace {

constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Written before the handlers are installed, read there only.
struct State {
  struct sigaction original[MaxSignal + 1]{};
  bool hooked[MaxSignal + 1]{};
};
State state;

// A stack of their own, so that a fault from an overflowing stack still
// reaches the handler that gives the terminal back.
alignas(16) std::array<char, 64 * 1024> handlerStack;

void setDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  system_facts::setAction(sig, &action, nullptr);
}

void handledSet(sigset_t &set) {
  sigemptyset(&set);
  for (int sig = 1; sig <= MaxSignal; ++sig)
    if (state.hooked[sig])
      system_facts::addToSet(set, sig);
}

void onEndingSignal(int sig) {
  terminal_owner::giveBack();
  // Delivered with the default action once the handler returns and the
  // signal is unblocked, so the shell sees the signal as the cause. A fault
  // comes back the same way.
  setDisposition(sig, SIG_DFL);
  system_facts::raiseSignal(sig);
}

void onStopSignal(int sig);

void reinstallStopHandler(int sig) {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESTART;
  handledSet(action.sa_mask);
  system_facts::setAction(sig, &action, nullptr);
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
  system_facts::setMask(SIG_UNBLOCK, &only, nullptr);
  system_facts::raiseSignal(sig); // stops here until continued
  system_facts::setMask(SIG_BLOCK, &only, nullptr);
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
  if (sig < 1 || sig > MaxSignal)
    return;
  struct sigaction old {};
  if (system_facts::setAction(sig, nullptr, &old) != 0)
    return; // no program may catch it
  if (keepIgnored && old.sa_handler == SIG_IGN)
    return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  // Filled in below once every signal is known: one handler at a time.
  sigemptyset(&action.sa_mask);
  if (system_facts::setAction(sig, &action, &state.original[sig]) != 0)
    return;
  state.hooked[sig] = true;
}

} // namespace

void arm() {
  stack_t stack{};
  stack.ss_sp = handlerStack.data();
  stack.ss_size = handlerStack.size();
  ::sigaltstack(&stack, nullptr);
  for (int sig : system_facts::endingSignals()) {
    // Writing to a closed pipe is a failed write, not the end of tvx.
    if (sig != SIGPIPE && sig != SIGKILL)
      hook(sig, onEndingSignal, true, SA_ONSTACK);
  }
  for (int sig : StopSignals)
    hook(sig, onStopSignal, true, SA_RESTART);
  hook(SIGCONT, onContinue, false, SA_RESTART);
  // Each handler runs with every handled signal held off.
  for (int sig = 1; sig <= MaxSignal; ++sig) {
    if (!state.hooked[sig])
      continue;
    struct sigaction action {};
    system_facts::setAction(sig, nullptr, &action);
    handledSet(action.sa_mask);
    system_facts::setAction(sig, &action, nullptr);
  }
}

void disarm() {
  for (int sig = 1; sig <= MaxSignal; ++sig) {
    if (!state.hooked[sig])
      continue;
    system_facts::setAction(sig, &state.original[sig], nullptr);
    state.hooked[sig] = false;
  }
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
}

BlockedSignals::BlockedSignals() {
  sigset_t set;
  handledSet(set);
  system_facts::setMask(SIG_BLOCK, &set, &previous_);
}

BlockedSignals::~BlockedSignals() {
  system_facts::setMask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace tvx::signal_path
