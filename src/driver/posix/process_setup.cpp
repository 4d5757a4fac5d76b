// Standard descriptors and SIGPIPE.
#include "driver/process_setup.h"

#include "base/posix/system_calls.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace tvx {

// Fills closed standard descriptors and ignores SIGPIPE, then gives the plain POSIX answers: no
// console of its own, arguments copied unchanged.
void prepareProcess() {
  // Ascending order keeps lower slots filled: with 0 and 2 closed, open yields 0, then 2.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (sys::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    // The lowest free descriptor is the closed one.
    int null = sys::open("/dev/null", O_RDWR);
    // When open returned fd itself, closing it would empty the slot again.
    if (null >= 0 && null != fd) {
      sys::retryInterrupted([&] { return sys::dup2(null, fd); });
      sys::close(null);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

bool consoleOfItsOwn() { return false; }

std::vector<std::string> commandArguments(int argc, const char *const *argv) {
  return std::vector<std::string>(argv, argv + argc);
}

} // namespace tvx
