// The system calls that read, write and set the terminal and the image,
// behind one seam: the program always makes the system's own, and a test
// may put others in their place to make one fail. Interrupted calls are
// retried in one place.
#pragma once

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

namespace tvx::sys {

struct Calls {
  ssize_t (*read)(int fd, void *into, std::size_t size);
  ssize_t (*write)(int fd, const void *from, std::size_t size);
  ssize_t (*pread)(int fd, void *into, std::size_t size, off_t offset);
  int (*open)(const char *path, int flags);
  int (*close)(int fd);
  int (*lstat)(const char *path, struct stat *status);
  DIR *(*opendir)(const char *path);
  int (*poll)(pollfd *fds, nfds_t count, int timeoutMs);
  int (*tcgetattr)(int fd, termios *settings);
  int (*tcsetattr)(int fd, int when, const termios *settings);
  pid_t (*tcgetpgrp)(int fd);
};

/// The system's own calls.
extern const Calls SystemCalls;
/// The calls in use: SystemCalls, unless a test has replaced some.
extern Calls calls;

inline ssize_t read(int fd, void *into, std::size_t size) {
  return calls.read(fd, into, size);
}
inline ssize_t write(int fd, const void *from, std::size_t size) {
  return calls.write(fd, from, size);
}
inline ssize_t pread(int fd, void *into, std::size_t size, off_t offset) {
  return calls.pread(fd, into, size, offset);
}
inline int open(const char *path, int flags) { return calls.open(path, flags); }
inline int close(int fd) { return calls.close(fd); }
inline int lstat(const char *path, struct stat *status) {
  return calls.lstat(path, status);
}
inline DIR *opendir(const char *path) { return calls.opendir(path); }
inline int poll(pollfd *fds, nfds_t count, int timeoutMs) {
  return calls.poll(fds, count, timeoutMs);
}
inline int tcgetattr(int fd, termios *settings) {
  return calls.tcgetattr(fd, settings);
}
inline int tcsetattr(int fd, int when, const termios *settings) {
  return calls.tcsetattr(fd, when, settings);
}

inline pid_t tcgetpgrp(int fd) { return calls.tcgetpgrp(fd); }

/// Makes `call` again for as long as a signal interrupts it: what a signal
/// handler that returns leaves to the caller. `call` returns -1 on failure
/// with errno set. Async-signal-safe when `call` is.
template <class Call> auto retryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR)
      return result;
  }
}

} // namespace tvx::sys
