// Terminal modes and mouse reporting for one run.
#include "console/posix/terminal_session.h"

#include "console/posix/signal_path.h"

#include <fcntl.h>
#include <unistd.h>

namespace tvx {
namespace {

int openControllingTerminal() {
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

/// Whether `fd` is this session's controlling terminal, not merely some
/// terminal.
bool isControllingTerminal(int fd) {
  return ::isatty(fd) && ::tcgetsid(fd) == ::getsid(0);
}

/// The run's mode, derived from the saved one. Unlike the usual raw-mode
/// recipe, signals stay on so Ctrl-C works; IXON goes so that Ctrl-S
/// cannot hold up the exit.
termios rawModeOf(const termios &saved) {
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_iflag &= static_cast<tcflag_t>(~IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

} // namespace

TerminalSession::TerminalSession()
    : ttyFd_(openControllingTerminal()), mouse_(ttyFd_), reader_(mouse_),
      stream_(STDIN_FILENO) {
  bool keyboardIsTerminal = ttyFd_ >= 0 && isControllingTerminal(STDIN_FILENO);
  bool pointerPresent = ttyFd_ >= 0 && ::isatty(STDOUT_FILENO);
  auto start = [&](bool keyboard, bool pointer) {
    input_.emplace(&reader_, stream_, keyboard, pointer);
  };
  if (!keyboardIsTerminal && !pointerPresent) {
    start(false, false);
    return;
  }
  int fd = keyboardIsTerminal ? STDIN_FILENO : ttyFd_;
  if (::tcgetattr(fd, &saved_) != 0) {
    start(false, false);
    return;
  }
  // TCSANOW keeps keys typed ahead of the start for the Escape check.
  termios raw = rawModeOf(saved_);
  // Armed before the switch: a signal in between restores settings that
  // are still the saved ones, which does no harm.
  signal_path::arm(fd, saved_, raw, ttyFd_);
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    signal_path::disarm();
    start(false, false);
    return;
  }
  terminalFd_ = fd;
  rawActive_ = true;
  reader_.attach(fd);
  start(keyboardIsTerminal, pointerPresent);
}

TerminalSession::~TerminalSession() {
  restore();
  if (ttyFd_ >= 0)
    ::close(ttyFd_);
}

void TerminalSession::restore() noexcept {
  if (!rawActive_ && !mouse_.isOn())
    return;
  signal_path::BlockedSignals blocked;
  if (mouse_.isOn()) {
    mouse_.switchOff();
    if (rawActive_)
      reader_.fence(ttyFd_, input_->state());
  }
  if (rawActive_) {
    ::tcsetattr(terminalFd_, TCSANOW, &saved_); // a failure is too late to mend
    rawActive_ = false;
  }
  signal_path::disarm();
}

std::unique_ptr<ConsoleSession> openConsoleSession() {
  return std::make_unique<TerminalSession>();
}

} // namespace tvx
