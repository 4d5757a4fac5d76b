// Reading and decoding terminal input, the exit fence, and byte streams.
#include "console/posix/terminal_input.h"

#include "console/posix/signal_path.h"
#include "console/posix/terminal_owner.h"
#include "console/posix/terminal_sequences.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace tvx {
namespace {

// A terminal over a slow remote link answers late.
constexpr std::chrono::milliseconds FenceWait{1000};
// How often a wait in the background looks whether tvx has been brought
// forward, which a shell's `fg` may do without a continue signal.
constexpr std::chrono::milliseconds BackgroundRecheck{50};

int toPollTimeout(std::chrono::milliseconds wait) {
  return static_cast<int>(wait.count());
}

} // namespace

/// Takes the terminal where tvx is in the foreground, with no handler
/// running in the middle of it.
bool holdTerminal() {
  signal_path::BlockedSignals blocked;
  return terminal_owner::take();
}

std::size_t TerminalReader::read(std::span<std::uint8_t> into,
                                 std::chrono::milliseconds wait) {
  while (fd_ >= 0 && !gone_) {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, toPollTimeout(wait));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
      return 0;
    ssize_t n = ::read(fd_, into.data(), into.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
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

bool TerminalReader::waitForInput() {
  if (fd_ < 0 || gone_)
    return false;
  if (!holdTerminal()) {
    // Nothing of the terminal is tvx's: look again a little later.
    sleep(BackgroundRecheck);
    return true;
  }
  pollfd p{fd_, POLLIN, 0};
  int n = ::poll(&p, 1, -1);
  if (n < 0 && errno == EINTR)
    return true; // a stop or a continue: the next pass looks anew
  if (n < 0 || (p.revents & POLLNVAL))
    return false;
  return true; // input, or a hang-up that the next read will see
}

void TerminalReader::sleep(std::chrono::milliseconds length) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  timespec left{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(std::chrono::nanoseconds(length - seconds).count())};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void TerminalReader::fence(int ttyFd, InputState &state) {
  writeToTerminal(ttyFd, StatusQuery);
  state.clearStatus();
  auto deadline = std::chrono::steady_clock::now() + FenceWait;
  std::array<std::uint8_t, 256> buffer;
  while (!state.statusSeen() && !gone_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    std::size_t got = read(buffer, left);
    if (got == 0)
      break;
    decoder_.feed(std::span(buffer.data(), got), state);
  }
  state.clearKeys();
}

bool FdRedirectedInput::ready() {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

std::optional<std::uint8_t> FdRedirectedInput::readByte() {
  for (;;) {
    std::uint8_t byte = 0;
    ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1)
      return byte;
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    return std::nullopt;
  }
}

} // namespace tvx
