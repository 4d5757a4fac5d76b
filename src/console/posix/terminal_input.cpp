// Reading and decoding terminal input, the exit fence, and byte streams.
#include "console/posix/terminal_input.h"

#include "base/posix/system_calls.h"
#include "console/posix/signal_path.h"
#include "console/posix/terminal_owner.h"
#include "console/posix/terminal_sequences.h"

#include <cerrno>
#include <ctime>

namespace tvx {
namespace {

// A terminal over a slow remote link answers late.
constexpr std::chrono::milliseconds FenceWait{1000};
// Longer than any click lasts; short enough for a button held on.
constexpr std::chrono::milliseconds ReleaseWait{250};
// How often a wait in the background looks whether tvx has been brought
// forward, which a shell's `fg` may do without a continue signal.
constexpr std::chrono::milliseconds BackgroundRecheck{50};
constexpr int NoTimeout = -1;

int toPollTimeout(std::chrono::milliseconds wait) {
  return static_cast<int>(wait.count());
}

/// poll(2) on one descriptor for `wait` (a negative one: no end): a call
/// that a signal interrupts goes on for what is left of the wait, not for
/// all of it again.
int pollFor(pollfd &p, std::chrono::milliseconds wait) {
  if (wait.count() <= 0)
    return sys::retryInterrupted(
        [&] { return sys::poll(&p, 1, toPollTimeout(wait)); });
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int n = sys::poll(&p, 1, toPollTimeout(wait));
    if (n != -1 || errno != EINTR)
      return n;
    // Rounded up, so that a sliver left is waited for and not spun on.
    wait = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (wait.count() <= 0)
      return 0;
  }
}

/// Takes the terminal where tvx is in the foreground, with no handler
/// running in the middle of it.
bool holdTerminal() {
  signal_path::BlockedSignals blocked;
  return terminal_owner::take();
}

/// Waits until `fd` can be read or written as `events` says.
int waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  return pollFor(p, std::chrono::milliseconds(timeoutMs));
}

} // namespace

std::size_t TerminalReader::read(std::span<std::uint8_t> into,
                                 std::chrono::milliseconds wait) {
  while (fd_ >= 0 && !gone_) {
    pollfd p{fd_, POLLIN, 0};
    int ready = pollFor(p, wait);
    if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
      return 0;
    ssize_t n = sys::retryInterrupted(
        [&] { return sys::read(fd_, into.data(), into.size()); });
    if (n < 0 && errno == EAGAIN)
      continue;
    if (n <= 0) {
      gone_ = true;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
  return 0;
}

void TerminalReader::drain(InputState &state) {
  // From the background a read would take the shell's input.
  if (holdTerminal())
    decoder_.drain(*this, state);
}

void TerminalReader::switchMouseOn() {
  signal_path::BlockedSignals blocked;
  terminal_owner::wantMouse();
}

bool TerminalReader::gone() const {
  return fd_ < 0 || gone_ || terminal_owner::gone();
}

bool TerminalReader::waitForInput() {
  if (gone() || terminal_owner::mouseRefused())
    return false;
  if (!holdTerminal()) {
    if (terminal_owner::gone())
      return false;
    // Nothing of the terminal is tvx's: look again a little later.
    sleep(BackgroundRecheck);
    return true;
  }
  pollfd p{fd_, POLLIN, 0};
  // Not retried: a stop or a continue interrupts it, and the next pass
  // looks anew.
  int n = sys::poll(&p, 1, NoTimeout);
  if (n < 0 && errno == EINTR)
    return true;
  if (n < 0 || (p.revents & POLLNVAL))
    return false;
  return true; // input, or a hang-up that the next read will see
}

void TerminalReader::sleep(std::chrono::milliseconds length) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  timespec left{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(std::chrono::nanoseconds(length - seconds).count())};
  // What is left of the pause after a signal, not the whole of it again.
  sys::retryInterrupted([&] { return sys::nanosleep(&left, &left); });
}

void TerminalReader::readUntil(InputState &state,
                               std::chrono::milliseconds wait,
                               const std::function<bool()> &done) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  std::array<std::uint8_t, 256> buffer;
  while (!done() && !gone_) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    std::size_t got = read(buffer, left);
    if (got == 0)
      break;
    decoder_.feed(std::span(buffer.data(), got), state);
  }
}

void TerminalReader::awaitRelease(InputState &state) {
  const std::uint8_t held = state.held();
  if (held == 0 || gone())
    return;
  readUntil(state, ReleaseWait, [&] { return (state.held() & held) == 0; });
}

void TerminalReader::fence(int ttyFd, InputState &state) {
  // An answer that could not be read would be left for the shell.
  if (gone())
    return;
  writeToTerminal(ttyFd, AttributesQuery);
  state.clearAttributes();
  readUntil(state, FenceWait, [&] { return state.attributesSeen(); });
  state.clearKeys();
}

bool FdRedirectedInput::ready() { return waitFor(fd_, POLLIN, 0) > 0; }

std::optional<std::uint8_t> FdRedirectedInput::readByte() {
  for (;;) {
    std::uint8_t byte = 0;
    ssize_t n = sys::retryInterrupted([&] { return sys::read(fd_, &byte, 1); });
    if (n == 1)
      return byte;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // An inherited non-blocking descriptor: wait until it has a byte.
      waitFor(fd_, POLLIN, NoTimeout);
      continue;
    }
    return std::nullopt;
  }
}

} // namespace tvx
