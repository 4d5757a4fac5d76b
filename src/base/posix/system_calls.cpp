// The system's own calls behind the seam.
#include "base/posix/system_calls.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace tvx::sys {

// Binds each member of the table to a system function; the header's wrappers reach them through
// the mutable copy below. The initializers must keep the order in which Calls declares its
// members, and one left out would be a null pointer. Lambdas adapt the variadic open and fcntl,
// whose own types don't match the members.
const Calls SystemCalls = {
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    // open takes a mode only when it creates, which tvx never does.
    .open = [](const char *path, int flags) { return ::open(path, flags); },
    .close = ::close,
    .lstat = ::lstat,
    .opendir = ::opendir,
    .poll = ::poll,
    .tcgetattr = ::tcgetattr,
    .tcsetattr = ::tcsetattr,
    .tcgetpgrp = ::tcgetpgrp,
    .fstat = ::fstat,
    .lseek = ::lseek,
    .fcntl = [](int fd, int command,
                int argument) { return ::fcntl(fd, command, argument); },
    .readdir = ::readdir,
    .closedir = ::closedir,
    .isatty = ::isatty,
    .tcgetsid = ::tcgetsid,
    .getsid = ::getsid,
    .nanosleep = ::nanosleep,
    .dup2 = ::dup2,
    .getpgrp = ::getpgrp,
    .kill = ::kill,
    .getppid = ::getppid,
    .getpgid = ::getpgid,
    .sigpending = ::sigpending,
    .sigaltstack = ::sigaltstack,
#if defined(__linux__)
    .getdents = [](int fd, void *into, std::size_t size) -> ssize_t {
      return ::getdents64(fd, into, size);
    },
#else
    .getdents = [](int, void *, std::size_t) -> ssize_t {
      // Not EINTR, so retryInterrupted hands the -1 back at once instead of looping.
      errno = ENOSYS;
      return -1;
    },
#endif
};

// A copy, so replacing a member here leaves SystemCalls intact to restore from.
Calls calls = SystemCalls;

} // namespace tvx::sys
