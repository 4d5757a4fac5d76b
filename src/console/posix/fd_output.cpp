// Buffered writes to a descriptor, retried on EINTR and on a full
// non-blocking descriptor.
#include "console/posix/fd_output.h"

#include "base/run_failure.h"
#include "console/console_session.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace tvx {
namespace {

constexpr std::size_t OutputBufferLimit = 16384;

} // namespace

void FdConsoleOutput::emit(std::string_view utf8) {
  buffer_.append(utf8);
  if (buffer_.size() >= OutputBufferLimit)
    flush();
}

void FdConsoleOutput::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // An inherited non-blocking descriptor: wait until it takes more.
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    // Dropped, so the failure message is not preceded by a second attempt.
    buffer_.clear();
    throw RunFailure("write to standard output failed");
  }
  buffer_.clear();
}

std::unique_ptr<ConsoleOutput> openStandardOutput() {
  return std::make_unique<FdConsoleOutput>(STDOUT_FILENO);
}

} // namespace tvx
