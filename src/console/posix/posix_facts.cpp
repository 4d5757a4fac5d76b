// Any POSIX system: a table of the signals that end a process, as POSIX
// lists them, with the real-time signals where the system has them (the
// BSDs and Solaris do), no reserved signals, no way to learn a parent, and
// folders read through opendir.
#include "console/posix/system_facts.h"

#include "base/posix/system_calls.h"

#include <array>
#include <cerrno>
#include <dirent.h>

namespace tvx::system_facts {
namespace {

struct EndingList {
  // POSIX's own, a few of a system's own, and the real-time ones.
  std::array<int, 160> signals{};
  std::size_t count = 0;
  void add(int sig) {
    if (count < signals.size())
      signals[count++] = sig;
  }
};

EndingList buildEndingList() {
  EndingList list;
  for (int sig :
       {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
        SIGFPE,  SIGKILL, SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM,
        SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS})
    list.add(sig);
#ifdef SIGEMT
  list.add(SIGEMT);
#endif
#ifdef SIGPOLL
  list.add(SIGPOLL);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    list.add(sig);
#endif
  return list;
}

} // namespace

std::span<const int> endingSignals() {
  static const EndingList list = buildEndingList();
  return {list.signals.data(), list.count};
}

bool reservedByTheCLibrary(int) { return false; }

int setAction(int sig, const struct sigaction *action, struct sigaction *old) {
  return ::sigaction(sig, action, old);
}

void addToSet(sigset_t &set, int sig) { sigaddset(&set, sig); }

int setMask(int how, const sigset_t *set, sigset_t *old) {
  return ::sigprocmask(how, set, old);
}

void raiseSignal(int sig) { ::raise(sig); }

std::optional<pid_t> parentOf(pid_t) { return std::nullopt; }

bool listFolder(const char *path, NameSink sink, void *context) {
  DIR *folder = sys::opendir(path);
  if (!folder)
    return false;
  // The end of the folder leaves errno as it was, a failure does not.
  errno = 0;
  while (const dirent *entry = sys::readdir(folder))
    sink(context, entry->d_name);
  bool read = errno == 0;
  sys::closedir(folder);
  return read;
}

} // namespace tvx::system_facts
