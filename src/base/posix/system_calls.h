// The system calls that read, write and set the terminal and the image,
// behind one seam: the program always makes the system's own, and a test
// may put others in their place to make one fail. Interrupted calls are
// retried in one place.
#pragma once

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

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
  int (*fstat)(int fd, struct stat *status);
  off_t (*lseek)(int fd, off_t offset, int whence);
  // The commands tvx gives take an int or nothing, which is read as 0.
  int (*fcntl)(int fd, int command, int argument);
  dirent *(*readdir)(DIR *folder);
  int (*closedir)(DIR *folder);
  int (*isatty)(int fd);
  pid_t (*tcgetsid)(int fd);
  pid_t (*getsid)(pid_t pid);
  int (*nanosleep)(const timespec *length, timespec *left);
  int (*dup2)(int from, int to);
  pid_t (*getpgrp)();
  int (*kill)(pid_t pid, int sig);
  pid_t (*getppid)();
  pid_t (*getpgid)(pid_t pid);
  int (*sigpending)(sigset_t *pending);
  int (*sigaltstack)(const stack_t *stack, stack_t *old);
  // Linux's reading of a folder's entries, a buffer at a time; elsewhere
  // it fails with ENOSYS.
  ssize_t (*getdents)(int fd, void *into, std::size_t size);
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
inline int fstat(int fd, struct stat *status) {
  return calls.fstat(fd, status);
}
inline off_t lseek(int fd, off_t offset, int whence) {
  return calls.lseek(fd, offset, whence);
}
inline int fcntl(int fd, int command, int argument = 0) {
  return calls.fcntl(fd, command, argument);
}
inline dirent *readdir(DIR *folder) { return calls.readdir(folder); }
inline int closedir(DIR *folder) { return calls.closedir(folder); }
inline int isatty(int fd) { return calls.isatty(fd); }
inline pid_t tcgetsid(int fd) { return calls.tcgetsid(fd); }
inline pid_t getsid(pid_t pid) { return calls.getsid(pid); }
inline int nanosleep(const timespec *length, timespec *left) {
  return calls.nanosleep(length, left);
}
inline int dup2(int from, int to) { return calls.dup2(from, to); }
inline pid_t getpgrp() { return calls.getpgrp(); }
inline int kill(pid_t pid, int sig) { return calls.kill(pid, sig); }
inline pid_t getppid() { return calls.getppid(); }
inline pid_t getpgid(pid_t pid) { return calls.getpgid(pid); }
inline int sigpending(sigset_t *pending) { return calls.sigpending(pending); }
inline int sigaltstack(const stack_t *stack, stack_t *old) {
  return calls.sigaltstack(stack, old);
}

inline ssize_t getdents(int fd, void *into, std::size_t size) {
  return calls.getdents(fd, into, size);
}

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
