// tvx whose system calls fail where a test says, for what tvx does when the
// system refuses it. TVX_FAULTS holds faults separated by commas, each
// CALL:TARGET:NTH:WAY[:all]: the NTH call (from 1) of CALL on TARGET fails
// in the WAY given, and with "all" every later one too. CALL is any call of
// the seam (read, write, pread, open, close, lstat, fstat, lseek, fcntl,
// opendir, readdir, closedir, poll, tcgetattr, tcsetattr, tcgetpgrp,
// isatty, tcgetsid, getsid, nanosleep, dup2, kill, getpgid, sigpending,
// sigaltstack, getdents). TARGET is any, tty (a
// terminal), control (the terminal as /dev/tty opened it), stdout, stdin
// or file (a regular file that is not empty); for
// open, lstat and opendir the start of the path. WAY is EINTR, EIO, EAGAIN,
// EBADF, ENOENT, ESRCH or ENOMEM (-1 with that errno); SHORT or ZERO for read,
// write and pread (half the bytes asked for, or none); or for tcgetpgrp OWN
// (the answer that tvx's own group is in front, whoever is). TVX_TRACE names
// calls, separated by commas, each of which writes a line to standard error
// before it is made: its name, for write the bytes it writes and for poll
// its timeout; a read's line comes after it, with the bytes it got (line
// ends and backslashes escaped). So a test can tell what tvx did, and in
// what order, without looking at the clock. Built for the tests only.
#include "base/posix/system_calls.h"
#include "driver/process_setup.h"
#include "driver/run_program.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tvx::sys::SystemCalls;

enum class Way { Error, Short, Zero, OwnGroup };

struct Fault {
  std::string call;
  std::string target;
  unsigned nth = 1;
  Way way = Way::Error;
  int error = 0;
  bool all = false;
  unsigned seen = 0; // matching calls so far
};

std::vector<Fault> faults;
std::vector<std::string> traced;

/// Writes the call's name, and what it writes, to standard error where
/// the call is traced.
void trace(std::string_view call, std::string_view bytes = {}) {
  for (const std::string &name : traced) {
    if (name != call)
      continue;
    std::string line(call);
    if (!bytes.empty())
      line.push_back(' ');
    for (char c : bytes)
      line += c == '\n'   ? "\\n"
              : c == '\r' ? "\\r"
              : c == '\\' ? "\\\\"
                          : std::string(1, c);
    line.push_back('\n');
    SystemCalls.write(STDERR_FILENO, line.data(), line.size());
    return;
  }
}

bool isTarget(const std::string &target, int fd) {
  if (target == "any")
    return true;
  if (target == "tty")
    return SystemCalls.isatty(fd);
  if (target == "control") // the terminal as /dev/tty opened it
    return fd > STDERR_FILENO && SystemCalls.isatty(fd);
  if (target == "stdout")
    return fd == STDOUT_FILENO;
  if (target == "stdin")
    return fd == STDIN_FILENO;
  struct stat st;
  return target == "file" && SystemCalls.fstat(fd, &st) == 0 &&
         S_ISREG(st.st_mode) && st.st_size > 0;
}

/// The fault this call meets, if any, with errno set for it.
const Fault *faultFor(std::string_view call, int fd, const char *path) {
  if (call != "write" && call != "read" && call != "poll")
    trace(call);
  for (Fault &fault : faults) {
    if (fault.call != call)
      continue;
    bool target = path ? fault.target == "any" ||
                             std::string_view(path).starts_with(fault.target)
                       : isTarget(fault.target, fd);
    if (!target)
      continue;
    ++fault.seen;
    if (fault.seen == fault.nth || (fault.all && fault.seen > fault.nth)) {
      errno = fault.error;
      return &fault;
    }
  }
  return nullptr;
}

bool fails(std::string_view call, int fd) {
  return faultFor(call, fd, nullptr) != nullptr;
}

bool failsAt(std::string_view call, const char *path) {
  return faultFor(call, -1, path) != nullptr;
}

/// A transfer of `size` bytes as the fault leaves it: none, half, or -1.
template <class Transfer>
ssize_t transfer(std::string_view call, int fd, std::size_t size,
                 Transfer whole) {
  const Fault *fault = faultFor(call, fd, nullptr);
  if (!fault)
    return whole(size);
  switch (fault->way) {
  case Way::Zero:
    return 0;
  case Way::Short:
    return whole(size > 1 ? size / 2 : size);
  case Way::Error:
  case Way::OwnGroup:
    break;
  }
  return -1;
}

void readWay(Fault &fault, std::string_view name) {
  struct Named {
    std::string_view name;
    Way way;
    int error;
  } const ways[] = {
      {"EINTR", Way::Error, EINTR},   {"EIO", Way::Error, EIO},
      {"EAGAIN", Way::Error, EAGAIN}, {"EBADF", Way::Error, EBADF},
      {"ENOENT", Way::Error, ENOENT}, {"SHORT", Way::Short, 0},
      {"ESRCH", Way::Error, ESRCH},   {"ENOMEM", Way::Error, ENOMEM},
      {"ZERO", Way::Zero, 0},         {"OWN", Way::OwnGroup, 0},
  };
  for (const Named &named : ways)
    if (named.name == name) {
      fault.way = named.way;
      fault.error = named.error;
      return;
    }
  fault.error = EIO;
}

void readFaults(const char *text) {
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    std::string_view one = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), one.size() + 1));
    std::vector<std::string> fields;
    for (std::string_view field = one;;) {
      std::size_t colon = field.find(':');
      fields.emplace_back(field.substr(0, colon));
      if (colon == std::string_view::npos)
        break;
      field.remove_prefix(colon + 1);
    }
    if (fields.size() < 4)
      continue;
    Fault fault;
    fault.call = fields[0];
    fault.target = fields[1];
    fault.nth = static_cast<unsigned>(std::atoi(fields[2].c_str()));
    readWay(fault, fields[3]);
    fault.all = fields.size() > 4 && fields[4] == "all";
    faults.push_back(fault);
  }
}

void installFaults() {
  auto &calls = tvx::sys::calls;
  calls.read = [](int fd, void *into, std::size_t size) -> ssize_t {
    ssize_t got = transfer("read", fd, size, [&](std::size_t n) {
      return SystemCalls.read(fd, into, n);
    });
    if (got > 0) {
      int error = errno;
      trace("read", std::string_view(static_cast<const char *>(into),
                                     static_cast<std::size_t>(got)));
      errno = error;
    }
    return got;
  };
  calls.write = [](int fd, const void *from, std::size_t size) -> ssize_t {
    if (fd != STDERR_FILENO)
      trace("write", std::string_view(static_cast<const char *>(from), size));
    return transfer("write", fd, size, [&](std::size_t n) {
      return SystemCalls.write(fd, from, n);
    });
  };
  calls.pread = [](int fd, void *into, std::size_t size,
                   off_t offset) -> ssize_t {
    return transfer("pread", fd, size, [&](std::size_t n) {
      return SystemCalls.pread(fd, into, n, offset);
    });
  };
  calls.close = [](int fd) {
    if (fails("close", fd)) {
      int error = errno;
      SystemCalls.close(fd); // gone all the same, as after a real failure
      errno = error;
      return -1;
    }
    return SystemCalls.close(fd);
  };
  calls.poll = [](pollfd *fds, nfds_t count, int timeoutMs) {
    trace("poll", std::to_string(timeoutMs));
    return count > 0 && fails("poll", fds[0].fd)
               ? -1
               : SystemCalls.poll(fds, count, timeoutMs);
  };
  calls.tcgetattr = [](int fd, termios *settings) {
    return fails("tcgetattr", fd) ? -1 : SystemCalls.tcgetattr(fd, settings);
  };
  calls.tcsetattr = [](int fd, int when, const termios *settings) {
    return fails("tcsetattr", fd) ? -1
                                  : SystemCalls.tcsetattr(fd, when, settings);
  };
  calls.tcgetpgrp = [](int fd) -> pid_t {
    if (const Fault *fault = faultFor("tcgetpgrp", fd, nullptr))
      return fault->way == Way::OwnGroup ? SystemCalls.getpgrp() : -1;
    return SystemCalls.tcgetpgrp(fd);
  };
  calls.open = [](const char *path, int flags) {
    return failsAt("open", path) ? -1 : SystemCalls.open(path, flags);
  };
  calls.lstat = [](const char *path, struct stat *status) {
    return failsAt("lstat", path) ? -1 : SystemCalls.lstat(path, status);
  };
  calls.opendir = [](const char *path) -> DIR * {
    return failsAt("opendir", path) ? nullptr : SystemCalls.opendir(path);
  };
  calls.readdir = [](DIR *folder) -> dirent * {
    return fails("readdir", dirfd(folder)) ? nullptr
                                           : SystemCalls.readdir(folder);
  };
  calls.closedir = [](DIR *folder) {
    if (fails("closedir", dirfd(folder))) {
      int error = errno;
      SystemCalls.closedir(folder);
      errno = error;
      return -1;
    }
    return SystemCalls.closedir(folder);
  };
  calls.fstat = [](int fd, struct stat *status) {
    return fails("fstat", fd) ? -1 : SystemCalls.fstat(fd, status);
  };
  calls.lseek = [](int fd, off_t offset, int whence) -> off_t {
    return fails("lseek", fd) ? -1 : SystemCalls.lseek(fd, offset, whence);
  };
  calls.fcntl = [](int fd, int command, int argument) {
    return fails("fcntl", fd) ? -1 : SystemCalls.fcntl(fd, command, argument);
  };
  calls.isatty = [](int fd) {
    return fails("isatty", fd) ? 0 : SystemCalls.isatty(fd);
  };
  calls.tcgetsid = [](int fd) -> pid_t {
    return fails("tcgetsid", fd) ? -1 : SystemCalls.tcgetsid(fd);
  };
  calls.getsid = [](pid_t pid) -> pid_t {
    return fails("getsid", -1) ? -1 : SystemCalls.getsid(pid);
  };
  calls.nanosleep = [](const timespec *length, timespec *left) {
    if (fails("nanosleep", -1)) {
      // Interrupted with all of it left.
      if (left)
        *left = *length;
      return -1;
    }
    return SystemCalls.nanosleep(length, left);
  };
  calls.dup2 = [](int from, int to) {
    return fails("dup2", to) ? -1 : SystemCalls.dup2(from, to);
  };
  calls.kill = [](pid_t pid, int sig) {
    return fails("kill", -1) ? -1 : SystemCalls.kill(pid, sig);
  };
  calls.getpgid = [](pid_t pid) -> pid_t {
    return fails("getpgid", -1) ? -1 : SystemCalls.getpgid(pid);
  };
  calls.sigpending = [](sigset_t *pending) {
    return fails("sigpending", -1) ? -1 : SystemCalls.sigpending(pending);
  };
  calls.sigaltstack = [](const stack_t *stack, stack_t *old) {
    return fails("sigaltstack", -1) ? -1 : SystemCalls.sigaltstack(stack, old);
  };
  calls.getdents = [](int fd, void *into, std::size_t size) -> ssize_t {
    return fails("getdents", fd) ? -1 : SystemCalls.getdents(fd, into, size);
  };
}

void readTraces(const char *text) {
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    std::string_view one = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), one.size() + 1));
    traced.emplace_back(one);
  }
}

} // namespace

int main(int argc, char **argv) {
  readFaults(std::getenv("TVX_FAULTS"));
  readTraces(std::getenv("TVX_TRACE"));
  installFaults();
  tvx::prepareProcess();
  return tvx::runProgram(tvx::commandArguments(argc, argv));
}
