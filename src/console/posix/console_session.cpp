// Terminal modes and mouse reporting for one run.
#include "console/posix/console_session.h"

#include "base/posix/system_calls.h"
#include "console/posix/signal_path.h"
#include "console/posix/system_facts.h"
#include "console/posix/terminal_owner.h"

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace tvx {
namespace {

/// Whether `fd` is this session's controlling terminal, not merely some
/// terminal.
bool isControllingTerminal(int fd) {
  return sys::isatty(fd) && sys::tcgetsid(fd) == sys::getsid(0);
}

/// The run's mode, derived from the found one. Unlike the usual raw-mode
/// recipe, signals stay on so Ctrl-C works; IXON goes so that Ctrl-S
/// cannot hold up the exit.
termios rawModeOf(const termios &found) {
  termios raw = found;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_iflag &= static_cast<tcflag_t>(~IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

/// A process group is orphaned when no member has its parent in another
/// group of the same session; the kernel then discards its stop signals.
/// tvx's own line of parents within its group decides it here. Where the
/// system cannot say, a stop can happen: if it then does not, the next
/// wait takes the terminal again.
bool processGroupIsOrphaned() {
  constexpr int MostAncestors = 64;
  const pid_t group = sys::getpgrp();
  const pid_t session = sys::getsid(0);
  pid_t parent = sys::getppid();
  for (int depth = 0; depth < MostAncestors && parent > 0; ++depth) {
    pid_t parentGroup = sys::getpgid(parent);
    if (parentGroup < 0)
      return false; // gone meanwhile: cannot tell
    if (parentGroup != group)
      return sys::getsid(parent) != session;
    std::optional<pid_t> next = system_facts::parentOf(parent);
    if (!next)
      return false;
    parent = *next;
  }
  // Up to init (whose parent is 0) within tvx's group: nobody outside it
  // in the session can continue it.
  return parent == 0;
}

/// Whether a SIGTTOU would stop tvx: not where it is ignored or held off,
/// and not where the kernel discards it.
bool canStopForTheTerminal(bool orphaned) {
  struct sigaction action {};
  sigset_t blocked;
  ::sigaction(SIGTTOU, nullptr, &action);
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  return !orphaned && action.sa_handler != SIG_IGN &&
         !sigismember(&blocked, SIGTTOU);
}

} // namespace

TerminalSession::TerminalSession(ConsoleOutput &output)
    : stream_(STDIN_FILENO) {
  ttyFd_ = sys::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  ownsTtyFd_ = ttyFd_ >= 0;
  // With no descriptor to spare, standard input may still be the terminal.
  if (ttyFd_ < 0 && isControllingTerminal(STDIN_FILENO))
    ttyFd_ = STDIN_FILENO;
  bool keyboardIsTerminal = ttyFd_ >= 0 && isControllingTerminal(STDIN_FILENO);
  bool pointerPresent = ttyFd_ >= 0 && sys::isatty(STDOUT_FILENO);
  if (!keyboardIsTerminal && !pointerPresent) {
    input_ = ConsoleInput::redirected(stream_, output);
    return;
  }
  int fd = keyboardIsTerminal ? STDIN_FILENO : ttyFd_;
  bool orphaned = processGroupIsOrphaned();
  // Started in the background: stop, as the kernel stops a program that
  // changes the terminal from there, until brought forward.
  auto foregroundGroup = [fd] {
    return sys::retryInterrupted([fd] { return sys::tcgetpgrp(fd); });
  };
  for (pid_t foreground = foregroundGroup();
       foreground >= 0 && foreground != sys::getpgrp() &&
       canStopForTheTerminal(orphaned);
       foreground = foregroundGroup())
    sys::kill(0, SIGTTOU);
  termios found{};
  if (sys::retryInterrupted([&] { return sys::tcgetattr(fd, &found); }) != 0) {
    input_ = ConsoleInput::redirected(stream_, output);
    return;
  }
  // Armed before anything changes, so a signal at any point finds the
  // terminal's owner ready.
  terminal_owner::arm(fd, found, rawModeOf(found), ttyFd_, orphaned);
  signal_path::arm();
  armed_ = true;
  {
    signal_path::BlockedSignals blocked;
    // Not held where tvx could not stop and is still in the background:
    // the waits take the terminal once it is brought forward.
    terminal_owner::take();
  }
  reader_.attach(fd);
  input_ = keyboardIsTerminal
               ? ConsoleInput::terminal(reader_, pointerPresent)
               : ConsoleInput::redirected(stream_, output, &reader_);
}

TerminalSession::~TerminalSession() {
  restore();
  if (ownsTtyFd_)
    sys::close(ttyFd_);
}

void TerminalSession::restore() noexcept {
  if (!armed_)
    return;
  signal_path::BlockedSignals blocked;
  // In the foreground the terminal is made tvx's once more, so that the
  // fence can read the terminal's answer, then it is given back as found.
  // From the background nothing is tvx's to give back.
  if (terminal_owner::take()) {
    if (terminal_owner::mouseWanted()) {
      reader_.awaitRelease(input_->state());
      terminal_owner::mouseOff();
      reader_.fence(ttyFd_, input_->state());
    }
    terminal_owner::giveBack();
  }
  terminal_owner::disarm();
  signal_path::disarm();
  armed_ = false;
}

std::unique_ptr<ConsoleSession> openConsoleSession(ConsoleOutput &output) {
  return std::make_unique<TerminalSession>(output);
}

} // namespace tvx
