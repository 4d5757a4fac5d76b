// Terminal modes, mouse reporting and the waits of one run.
#include "console/posix/terminal_session.h"

#include "console/posix/signal_path.h"
#include "console/posix/terminal_sequences.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tvx {
namespace {

constexpr long PauseNanoseconds = 200'000'000;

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

void MouseReporting::switchOn() {
  if (on_)
    return;
  // Noted first, so that a signal right after the write switches it off.
  signal_path::noteMouse(true);
  on_ = true;
  writeToTerminal(ttyFd_, MouseOnSequence);
}

void MouseReporting::switchOff() {
  if (!on_)
    return;
  writeToTerminal(ttyFd_, MouseOffSequence);
  on_ = false;
  signal_path::noteMouse(false);
}

KeyRead TerminalSession::TerminalKeys::takeKey() {
  input_.drain();
  if (!input_.state().hasKey())
    return {};
  return {KeyRead::Status::Key, input_.state().takeKey()};
}

KeyRead TerminalSession::StreamKeys::takeKey() {
  for (;;) {
    std::uint8_t byte = 0;
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1)
      return {KeyRead::Status::Key, byte};
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    return {KeyRead::Status::InputEnded};
  }
}

std::uint8_t TerminalSession::MousePointer::heldButtons() {
  input_.drain();
  return input_.state().buttons();
}

void TerminalSession::TerminalWaiter::pause() {
  timespec left{0, PauseNanoseconds};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  // What happened during the pause is known only as its end state.
  input_.drain();
  input_.state().forgetPresses();
}

bool TerminalSession::TerminalWaiter::waitForInput() {
  return input_.waitForInput();
}

TerminalSession::TerminalSession()
    : ttyFd_(openControllingTerminal()),
      mouse_(ttyFd_), terminalKeys_(input_), pointer_(input_, mouse_),
      waiter_(input_) {
  keyboardIsTerminal_ = ttyFd_ >= 0 && isControllingTerminal(STDIN_FILENO);
  pointerPresent_ = ttyFd_ >= 0 && ::isatty(STDOUT_FILENO);
  if (!keyboardIsTerminal_ && !pointerPresent_)
    return;
  int fd = keyboardIsTerminal_ ? STDIN_FILENO : ttyFd_;
  if (::tcgetattr(fd, &saved_) != 0) {
    pointerPresent_ = keyboardIsTerminal_ = false;
    return;
  }
  // TCSANOW keeps keys typed ahead of the start for the Escape check.
  termios raw = rawModeOf(saved_);
  // Armed before the switch: a signal in between restores settings that
  // are still the saved ones, which does no harm.
  signal_path::arm(fd, saved_, raw, ttyFd_);
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    signal_path::disarm();
    pointerPresent_ = keyboardIsTerminal_ = false;
    return;
  }
  terminalFd_ = fd;
  rawActive_ = true;
  input_.attach(fd);
}

TerminalSession::~TerminalSession() {
  restore();
  if (ttyFd_ >= 0)
    ::close(ttyFd_);
}

KeySource &TerminalSession::keys() {
  if (keyboardIsTerminal_)
    return terminalKeys_;
  return streamKeys_;
}

PointerDevice *TerminalSession::pointer() {
  return pointerPresent_ ? &pointer_ : nullptr;
}

Waiter &TerminalSession::waiter() { return waiter_; }

void TerminalSession::restore() noexcept {
  if (!rawActive_ && !mouse_.isOn())
    return;
  signal_path::BlockedSignals blocked;
  if (mouse_.isOn()) {
    mouse_.switchOff();
    if (rawActive_)
      input_.fence(ttyFd_);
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
