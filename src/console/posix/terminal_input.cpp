// Reading and decoding terminal input, and the exit fence.
#include "console/posix/terminal_input.h"

#include "console/posix/terminal_sequences.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace tvx {
namespace {

// How long the rest of an escape sequence may take to follow its ESC; a
// key's bytes come together, a person's two keystrokes do not.
constexpr int EscapeSequenceWaitMs = 25;
// A terminal over a slow remote link answers late.
constexpr int FenceWaitMs = 1000;
constexpr std::size_t ReadChunk = 256;

int elapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - since)
                              .count());
}

} // namespace

TerminalInput::TerminalInput() {
  // A read of ReadChunk bytes gives at most one event per byte, plus one.
  events_.reserve(ReadChunk + 1);
}

bool TerminalInput::readAvailable(int timeoutMs) {
  if (fd_ < 0 || gone_)
    return false;
  pollfd p{fd_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeoutMs);
  if (ready < 0 && errno == EINTR)
    return true;
  if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
    return false;
  std::uint8_t buffer[ReadChunk];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return true;
  if (n <= 0) {
    gone_ = true;
    return false;
  }
  events_.clear();
  decoder_.feed(std::span(buffer, static_cast<std::size_t>(n)), events_);
  for (const InputEvent &event : events_)
    state_.apply(event);
  return true;
}

void TerminalInput::drain() {
  while (readAvailable(0)) {
  }
  // A lone ESC, or the start of a sequence whose rest is on its way.
  while (decoder_.pending() && readAvailable(EscapeSequenceWaitMs)) {
  }
  if (decoder_.pending()) {
    events_.clear();
    decoder_.timeout(events_);
    for (const InputEvent &event : events_)
      state_.apply(event);
  }
}

bool TerminalInput::waitForInput() {
  if (fd_ < 0 || gone_)
    return false;
  state_.forgetPresses();
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int n = ::poll(&p, 1, -1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 || (p.revents & POLLNVAL))
      return false;
    return true; // input, or a hang-up that the next read will see
  }
}

void TerminalInput::fence(int ttyFd) {
  writeToTerminal(ttyFd, StatusQuery);
  state_.clearStatus();
  auto start = std::chrono::steady_clock::now();
  while (!state_.statusSeen()) {
    int left = FenceWaitMs - elapsedMs(start);
    if (left <= 0 || !readAvailable(left))
      break;
  }
  state_.clearKeys();
}

} // namespace tvx
