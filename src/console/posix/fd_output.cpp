// Writes to a descriptor, retried on EINTR and on a full non-blocking
// descriptor.
#include "console/posix/fd_output.h"

#include "base/posix/system_calls.h"
#include "base/run_failure.h"
#include "console/console_session.h"

#include <unistd.h>

namespace tvx {

FdConsoleOutput::FdConsoleOutput(int fd)
    : fd_(fd), terminal_(sys::isatty(fd)) {}

bool FdConsoleOutput::hungUp() const {
  // A terminal answers EIO to every call once it has hung up; a live one
  // that fails a write does not.
  termios settings;
  return terminal_ && errno == EIO && sys::tcgetattr(fd_, &settings) != 0 &&
         errno == EIO;
}

void FdConsoleOutput::deliver(std::string_view utf8) {
  while (!utf8.empty() && !gone_) {
    ssize_t n = sys::retryInterrupted(
        [&] { return sys::write(fd_, utf8.data(), utf8.size()); });
    if (n > 0) {
      utf8.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // A write that takes nothing would be tried for ever.
    if (n == 0)
      throw RunFailure("standard output takes nothing");
    if (hungUp()) {
      gone_ = true;
      return;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      throw RunFailure("write to standard output failed");
    // An inherited non-blocking descriptor: wait until it takes more.
    pollfd p{fd_, POLLOUT, 0};
    sys::retryInterrupted([&] { return sys::poll(&p, 1, -1); });
  }
}

std::unique_ptr<ConsoleOutput> openStandardOutput() {
  return std::make_unique<FdConsoleOutput>(STDOUT_FILENO);
}

} // namespace tvx
