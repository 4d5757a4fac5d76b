// Terminal modes, xterm mouse reporting, input draining and the signal path.
#include "console/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tvx {
namespace {

constexpr char MouseOnSequence[] = "\x1b[?1000h\x1b[?1006h";
constexpr char MouseOffSequence[] = "\x1b[?1006l\x1b[?1000l";
constexpr char StatusQuery[] = "\x1b[5n";
constexpr int EscapeSequenceWaitMs = 25;
constexpr int FenceWaitMs = 100;
constexpr long PauseNanoseconds = 200'000'000;
constexpr std::int16_t ResetAnswerAx = -1;
constexpr std::int16_t ResetAnswerButtons = 3;
constexpr std::size_t ReadChunk = 256;

constexpr int TerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the signal handlers may touch: set up before they are installed and
// read there with async-signal-safe calls only.
struct SignalState {
  volatile sig_atomic_t rawActive = 0;
  volatile sig_atomic_t mouseOn = 0;
  int rawFd = -1;
  int ttyFd = -1;
  termios saved{};
  termios raw{};
};
SignalState signalState;

void writeAll(int fd, const char *data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return; // too late to do anything about it
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void undoTerminalFromSignal() {
  if (signalState.mouseOn)
    writeAll(signalState.ttyFd, MouseOffSequence, sizeof MouseOffSequence - 1);
  if (signalState.rawActive)
    ::tcsetattr(signalState.rawFd, TCSANOW, &signalState.saved);
}

void setHandler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void onTerminatingSignal(int sig) {
  undoTerminalFromSignal();
  // The default action comes when the handler returns (the signal is
  // blocked until then), so the shell sees the signal as the cause.
  setHandler(sig, SIG_DFL);
  ::raise(sig);
}

void onStopSignal(int) {
  int savedErrno = errno;
  undoTerminalFromSignal();
  setHandler(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP); // stops here until continued
  setHandler(SIGTSTP, onStopSignal);
  if (signalState.rawActive)
    ::tcsetattr(signalState.rawFd, TCSANOW, &signalState.raw);
  if (signalState.mouseOn)
    writeAll(signalState.ttyFd, MouseOnSequence, sizeof MouseOnSequence - 1);
  errno = savedErrno;
}

void installHandlers() {
  for (int sig : TerminatingSignals)
    setHandler(sig, onTerminatingSignal);
  setHandler(SIGTSTP, onStopSignal);
}

void removeHandlers() {
  for (int sig : TerminatingSignals)
    setHandler(sig, SIG_DFL);
  setHandler(SIGTSTP, SIG_DFL);
}

int elapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - since)
                              .count());
}

} // namespace

class TerminalSession::TerminalKeys final : public KeySource {
public:
  explicit TerminalKeys(TerminalSession &session) : session_(session) {}
  KeyRead takeKey() override {
    session_.drainInput();
    if (!session_.state_.hasKey())
      return {};
    return {KeyRead::Status::Key, session_.state_.takeKey()};
  }

private:
  TerminalSession &session_;
};

/// Standard input that is not a terminal: one byte per check.
class TerminalSession::StreamKeys final : public KeySource {
public:
  KeyRead takeKey() override {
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
};

class TerminalSession::MousePointer final : public PointerDevice {
public:
  explicit MousePointer(TerminalSession &session) : session_(session) {}
  void call(PointerRegisters &r) override {
    if (r.ax == ResetFunction) {
      session_.enableMouse();
      r.ax = ResetAnswerAx;
      r.bx = ResetAnswerButtons;
      return;
    }
    if (r.ax == ButtonStatusFunction) {
      session_.drainInput();
      r.bx = session_.state_.buttons();
    }
  }

private:
  TerminalSession &session_;
};

class TerminalSession::TerminalWaiter final : public Waiter {
public:
  explicit TerminalWaiter(TerminalSession &session) : session_(session) {}
  void pause() override {
    timespec left{0, PauseNanoseconds};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    // What happened during the pause is known only as its end state.
    session_.drainInput();
    session_.state_.forgetPresses();
  }
  bool waitForInput() override {
    if (session_.inputGone_)
      return false;
    session_.state_.forgetPresses();
    for (;;) {
      pollfd p{session_.inputFd_, POLLIN, 0};
      int n = ::poll(&p, 1, -1);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 || (p.revents & (POLLERR | POLLNVAL)))
        return false;
      return true; // input, or a hang-up that the next read will see
    }
  }

private:
  TerminalSession &session_;
};

struct TerminalSession::Parts {
  explicit Parts(TerminalSession &s)
      : terminalKeys(s), pointer(s), waiter(s) {}
  TerminalKeys terminalKeys;
  StreamKeys streamKeys;
  MousePointer pointer;
  TerminalWaiter waiter;
};

TerminalSession::TerminalSession() : parts_(std::make_unique<Parts>(*this)) {
  keyboardIsTerminal_ = ::isatty(STDIN_FILENO);
  if (::isatty(STDOUT_FILENO))
    ttyFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  inputFd_ = keyboardIsTerminal_ ? STDIN_FILENO : ttyFd_;
  pointerPresent_ = ttyFd_ >= 0 && inputFd_ >= 0;
  if (inputFd_ < 0 || ::tcgetattr(inputFd_, &saved_) != 0) {
    pointerPresent_ = false;
    return;
  }
  // Unlike the usual raw-mode recipe: signals stay on so Ctrl-C works, and
  // TCSANOW keeps keys typed ahead of the start for the Escape check.
  termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  signalState.rawFd = inputFd_;
  signalState.ttyFd = ttyFd_;
  signalState.saved = saved_;
  signalState.raw = raw;
  // Marked before the switch: a signal in between restores settings that
  // are still the saved ones, which does no harm.
  signalState.rawActive = 1;
  installHandlers();
  if (::tcsetattr(inputFd_, TCSANOW, &raw) != 0) {
    removeHandlers();
    signalState.rawActive = 0;
    pointerPresent_ = false;
    return;
  }
  rawActive_ = true;
}

TerminalSession::~TerminalSession() {
  restore();
  if (ttyFd_ >= 0)
    ::close(ttyFd_);
}

KeySource &TerminalSession::keys() {
  if (keyboardIsTerminal_)
    return parts_->terminalKeys;
  return parts_->streamKeys;
}

PointerDevice *TerminalSession::pointer() {
  return pointerPresent_ ? &parts_->pointer : nullptr;
}

Waiter &TerminalSession::waiter() { return parts_->waiter; }

void TerminalSession::enableMouse() {
  if (mouseOn_)
    return;
  // Marked first, so that a signal right after the write switches it off.
  signalState.mouseOn = 1;
  mouseOn_ = true;
  writeAll(ttyFd_, MouseOnSequence, sizeof MouseOnSequence - 1);
}

bool TerminalSession::readAvailable(int timeoutMs) {
  if (inputFd_ < 0 || inputGone_)
    return false;
  pollfd p{inputFd_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeoutMs);
  if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP)))
    return false;
  std::uint8_t buffer[ReadChunk];
  ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR)
    return true;
  if (n <= 0) {
    inputGone_ = true;
    return false;
  }
  std::vector<InputEvent> events;
  decoder_.feed(std::span(buffer, static_cast<std::size_t>(n)), events);
  for (const InputEvent &event : events)
    state_.apply(event);
  return true;
}

void TerminalSession::drainInput() {
  while (readAvailable(0)) {
  }
  if (!decoder_.pending())
    return;
  // A lone ESC, or the start of a sequence whose rest is on its way.
  while (decoder_.pending() && readAvailable(EscapeSequenceWaitMs)) {
  }
  if (decoder_.pending()) {
    std::vector<InputEvent> events;
    decoder_.timeout(events);
    for (const InputEvent &event : events)
      state_.apply(event);
  }
}

void TerminalSession::fence() {
  writeAll(ttyFd_, MouseOffSequence, sizeof MouseOffSequence - 1);
  signalState.mouseOn = 0;
  mouseOn_ = false;
  if (!rawActive_)
    return;
  // Reports sent before the terminal saw "off" are still in flight; the
  // answer to this query comes after them.
  writeAll(ttyFd_, StatusQuery, sizeof StatusQuery - 1);
  state_.clearStatus();
  auto start = std::chrono::steady_clock::now();
  while (!state_.statusSeen()) {
    int left = FenceWaitMs - elapsedMs(start);
    if (left <= 0 || !readAvailable(left))
      break;
  }
  state_.clearKeys();
}

void TerminalSession::restore() {
  if (mouseOn_)
    fence();
  if (rawActive_) {
    rawActive_ = false;
    // Restored before the flag is cleared, so a signal at any point between
    // still finds settings to restore.
    ::tcsetattr(inputFd_, TCSANOW, &saved_); // a failure is too late to mend
    signalState.rawActive = 0;
    removeHandlers();
  }
}

} // namespace tvx
