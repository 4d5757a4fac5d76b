// tvx whose system calls fail where a test says, for what tvx does when the
// system refuses it. TVX_FAULTS holds faults separated by commas, each
// CALL:TARGET:NTH:ERROR[:all]: the NTH call (from 1) of CALL on a
// descriptor of TARGET fails with ERROR, and with "all" every later one
// too. CALL is read, write, pread, close, poll, tcsetattr, tcgetpgrp or
// open; TARGET is any, tty (a terminal), stdout or file (a regular file
// that is not empty), and for open the start of the path; ERROR is EINTR,
// EIO or EAGAIN, or for tcgetpgrp OWN: the answer that tvx's own group is
// in front, whoever is. Built for the tests only.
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

// Not an errno: the call answers, wrongly.
constexpr int AnswerOwnGroup = -1;

struct Fault {
  std::string call;
  std::string target;
  unsigned nth = 1;
  int error = 0;
  bool all = false;
  unsigned seen = 0; // matching calls so far
};

std::vector<Fault> faults;

bool isTarget(const std::string &target, int fd) {
  if (target == "any")
    return true;
  if (target == "tty")
    return ::isatty(fd);
  if (target == "stdout")
    return fd == STDOUT_FILENO;
  struct stat st;
  return target == "file" && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_size > 0;
}

/// The fault this call meets, if any, with errno set for it.
const Fault *faultFor(std::string_view call, int fd, const char *path) {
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

int errorNamed(std::string_view name) {
  if (name == "OWN")
    return AnswerOwnGroup;
  if (name == "EINTR")
    return EINTR;
  if (name == "EAGAIN")
    return EAGAIN;
  return EIO;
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
    fault.error = errorNamed(fields[3]);
    fault.all = fields.size() > 4 && fields[4] == "all";
    faults.push_back(fault);
  }
}

void installFaults() {
  auto &calls = tvx::sys::calls;
  calls.read = [](int fd, void *into, std::size_t size) -> ssize_t {
    return fails("read", fd) ? -1 : SystemCalls.read(fd, into, size);
  };
  calls.write = [](int fd, const void *from, std::size_t size) -> ssize_t {
    return fails("write", fd) ? -1 : SystemCalls.write(fd, from, size);
  };
  calls.pread = [](int fd, void *into, std::size_t size,
                   off_t offset) -> ssize_t {
    return fails("pread", fd) ? -1 : SystemCalls.pread(fd, into, size, offset);
  };
  calls.close = [](int fd) {
    if (fails("close", fd)) {
      SystemCalls.close(fd); // gone all the same, as after a real failure
      return -1;
    }
    return SystemCalls.close(fd);
  };
  calls.poll = [](pollfd *fds, nfds_t count, int timeoutMs) {
    return count > 0 && fails("poll", fds[0].fd)
               ? -1
               : SystemCalls.poll(fds, count, timeoutMs);
  };
  calls.tcsetattr = [](int fd, int when, const termios *settings) {
    return fails("tcsetattr", fd) ? -1
                                  : SystemCalls.tcsetattr(fd, when, settings);
  };
  calls.tcgetpgrp = [](int fd) -> pid_t {
    if (const Fault *fault = faultFor("tcgetpgrp", fd, nullptr))
      return fault->error == AnswerOwnGroup ? ::getpgrp() : -1;
    return SystemCalls.tcgetpgrp(fd);
  };
  calls.open = [](const char *path, int flags) {
    return faultFor("open", -1, path) ? -1 : SystemCalls.open(path, flags);
  };
}

} // namespace

int main(int argc, char **argv) {
  readFaults(std::getenv("TVX_FAULTS"));
  installFaults();
  tvx::prepareProcess();
  return tvx::runProgram(tvx::commandArguments(argc, argv));
}
