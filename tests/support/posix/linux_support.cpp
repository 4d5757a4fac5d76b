// Linux's answers for the tests' helpers: openpty, pipe2, /proc, and the
// signals of its own.
#include "support/posix/support_facts.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <string>
#include <unistd.h>

namespace tvx::test::support_facts {

bool openPseudoTerminal(int &master, int &slave) {
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    return false;
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  return true;
}

bool closeOnExecPipe(int ends[2]) { return ::pipe2(ends, O_CLOEXEC) == 0; }

char processState(pid_t pid) {
  // The field after the parenthesised command name.
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), {});
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size())
    return 0;
  return stat[close + 2];
}

int highestSignal() { return SIGRTMAX; }

std::vector<int> systemsOwnEndingSignals() {
  // 32 and 33 are the C library's, which the kernel lets anyone catch.
  return {SIGIO, SIGPWR, SIGSTKFLT, 32, 33, SIGRTMIN, SIGRTMAX};
}

std::vector<int> beyondTheProgramsFacts() { return {}; }

bool programFindsParents() { return true; }

std::string signalName(int sig) {
  if (const char *name = ::sigabbrev_np(sig))
    return name;
  // The C library's own below SIGRTMIN go by their numbers.
  return sig < SIGRTMIN ? "SIG" + std::to_string(sig)
                        : "RT" + std::to_string(sig - SIGRTMIN);
}

FolderCalls programsFolderCalls() { return {"open", "getdents"}; }

} // namespace tvx::test::support_facts
