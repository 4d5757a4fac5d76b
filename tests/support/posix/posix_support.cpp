// Any POSIX system's answers for the tests' helpers: posix_openpt, pipe
// with FD_CLOEXEC, ps(1) for the state of a process, and the real-time
// signals where the system has them.
#include "support/posix/support_facts.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tvx::test::support_facts {

bool openPseudoTerminal(int &master, int &slave) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0)
    return false;
  const char *name = nullptr;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      !(name = ::ptsname(master)) ||
      (slave = ::open(name, O_RDWR | O_NOCTTY)) < 0) {
    ::close(master);
    return false;
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  return true;
}

bool closeOnExecPipe(int ends[2]) {
  if (::pipe(ends) != 0)
    return false;
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  return true;
}

char processState(pid_t pid) {
  // POSIX has no file for it: ps says, its first letter as /proc would.
  std::string command = "ps -o stat= -p " + std::to_string(pid);
  FILE *ps = ::popen(command.c_str(), "r");
  if (!ps)
    return 0;
  char state = 0;
  for (int c; (c = std::fgetc(ps)) != EOF;)
    if (state == 0 && c != ' ')
      state = static_cast<char>(c);
  ::pclose(ps);
  return state;
}

int highestSignal() {
#ifdef SIGRTMAX
  return SIGRTMAX;
#else
  return NSIG - 1;
#endif
}

std::vector<int> systemsOwnEndingSignals() {
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  return {SIGRTMIN, SIGRTMAX};
#else
  return {};
#endif
}

bool programFindsParents() { return false; }

std::vector<int> beyondTheProgramsFacts() {
  // What a system adds to POSIX's list, which the fallback does not know;
  // on Linux, where it is built for the tests, these two.
  std::vector<int> beyond;
#ifdef SIGSTKFLT
  beyond.push_back(SIGSTKFLT);
#endif
#if defined(SIGPWR) && defined(SIGSTKFLT)
  beyond.push_back(SIGPWR);
#endif
  return beyond;
}

std::string signalName(int sig) { return "SIG" + std::to_string(sig); }

FolderCalls programsFolderCalls() { return {"opendir", "readdir"}; }

} // namespace tvx::test::support_facts
