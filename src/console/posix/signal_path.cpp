// Signal handlers for the terminal: give back, stop, continue, re-raise.
#include "console/posix/signal_path.h"

#include "base/posix/system_calls.h"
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
  int flags[MaxSignal + 1]{}; // as hooked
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

/// The handler that was there before tvx's, where it was a function: a
/// sanitizer's, which reports a fault and ends the run its own way.
void chainToOriginal(int sig, siginfo_t *info, void *context) {
  const struct sigaction &original = state.original[sig];
  if (original.sa_flags & SA_SIGINFO) {
    if (original.sa_sigaction)
      original.sa_sigaction(sig, info, context);
    return;
  }
  if (original.sa_handler != SIG_DFL && original.sa_handler != SIG_IGN)
    original.sa_handler(sig);
}

void onEndingSignal(int sig, siginfo_t *info, void *context) {
  terminal_owner::giveBack();
  chainToOriginal(sig, info, context);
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
  action.sa_flags = state.flags[sig];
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
  if (sys::sigpending(&pending) == 0 && !sigismember(&pending, SIGCONT))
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

/// Installs `action`'s handler for `sig` with `flags`, unless no program
/// may catch it or (where `keepIgnored`) tvx's parent set it to be ignored.
void hook(int sig, struct sigaction action, bool keepIgnored, int flags) {
  if (sig < 1 || sig > MaxSignal)
    return;
  struct sigaction old {};
  if (system_facts::setAction(sig, nullptr, &old) != 0)
    return; // no program may catch it
  if (keepIgnored && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
    return;
  action.sa_flags = flags;
  state.flags[sig] = flags;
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
  sys::sigaltstack(&stack, nullptr);
  struct sigaction ending {};
  ending.sa_sigaction = onEndingSignal;
  for (int sig : system_facts::endingSignals()) {
    // Writing to a closed pipe is a failed write, not the end of tvx.
    if (sig != SIGPIPE && sig != SIGKILL)
      hook(sig, ending, true, SA_SIGINFO | SA_ONSTACK);
  }
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  for (int sig : StopSignals) {
    // A settings call that SIGTTOU interrupts is not made again by the
    // kernel: tvx looks first whether it is in front.
    hook(sig, stop, true, sig == SIGTTOU ? 0 : SA_RESTART);
  }
  struct sigaction resume {};
  resume.sa_handler = onContinue;
  hook(SIGCONT, resume, false, SA_RESTART);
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
  sys::sigaltstack(&off, nullptr);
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
