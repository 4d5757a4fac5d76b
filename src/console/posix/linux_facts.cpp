// Linux: every signal up to SIGRTMAX, the C library's reserved real-time
// signals through the kernel's own calls, parents read from /proc, and
// folders read straight from the kernel.
#include "console/posix/system_facts.h"

#include "base/posix/system_calls.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace tvx::system_facts {
namespace {

// The kernel's real-time signals start here; the C library's SIGRTMIN lies
// above the ones it keeps for itself.
constexpr int KernelFirstRealtime = 32;

// The signals whose default action does not end a process: those ignored,
// those that stop it and the one that continues it.
constexpr int NotEnding[] = {SIGCHLD, SIGURG,  SIGWINCH, SIGCONT,
                             SIGTSTP, SIGTTIN, SIGTTOU,  SIGSTOP};

struct EndingList {
  std::array<int, 128> signals{};
  std::size_t count = 0;
};

EndingList buildEndingList() {
  EndingList list;
  for (int sig = 1; sig <= SIGRTMAX && list.count < list.signals.size();
       ++sig) {
    bool ends = true;
    for (int other : NotEnding)
      ends = ends && sig != other;
    if (ends)
      list.signals[list.count++] = sig;
  }
  return list;
}

#if defined(__x86_64__) || defined(__aarch64__)
#define TVX_KERNEL_SIGACTION 1

/// The kernel's own sigaction record on these processors; its mask is one
/// word of 64 signals.
struct KernelAction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};
constexpr unsigned long RestorerFlag = 0x04000000; // SA_RESTORER
constexpr std::size_t KernelMaskBytes = sizeof(unsigned long);

// How a handler returns: x86-64's kernel needs the C library's return path
// to be named, and only the C library knows it. Read once, off a handler
// the C library itself has installed.
struct {
  bool known = false;
  unsigned long flags = 0;
  void (*restorer)() = nullptr;
} returnPath;

void learnReturnPath() {
  if (returnPath.known)
    return;
  struct sigaction current {};
  ::sigaction(SIGURG, nullptr, &current);
  ::sigaction(SIGURG, &current, nullptr); // the same, set by the C library
  KernelAction kernel{};
  if (::syscall(SYS_rt_sigaction, SIGURG, nullptr, &kernel, KernelMaskBytes) !=
      0)
    return;
  returnPath.flags = kernel.flags & RestorerFlag;
  returnPath.restorer = kernel.restorer;
  returnPath.known = true;
}

unsigned long firstWord(const sigset_t &set) {
  unsigned long word = 0;
  std::memcpy(&word, &set, sizeof word);
  return word;
}
#endif

} // namespace

std::span<const int> endingSignals() {
  static const EndingList list = buildEndingList();
  return {list.signals.data(), list.count};
}

bool reservedByTheCLibrary(int sig) {
  return sig >= KernelFirstRealtime && sig < SIGRTMIN;
}

int setAction(int sig, const struct sigaction *action, struct sigaction *old) {
  if (!reservedByTheCLibrary(sig))
    return ::sigaction(sig, action, old);
#ifdef TVX_KERNEL_SIGACTION
  KernelAction wanted{};
  if (action) {
    bool handled =
        action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN;
    if (handled) {
      learnReturnPath();
      if (!returnPath.known)
        return -1;
    }
    wanted.handler = action->sa_handler;
    wanted.flags = static_cast<unsigned long>(action->sa_flags) |
                   (handled ? returnPath.flags : 0);
    wanted.restorer = handled ? returnPath.restorer : nullptr;
    wanted.mask = firstWord(action->sa_mask);
  }
  KernelAction was{};
  if (::syscall(SYS_rt_sigaction, sig, action ? &wanted : nullptr,
                old ? &was : nullptr, KernelMaskBytes) != 0)
    return -1;
  if (old) {
    *old = {};
    old->sa_handler = was.handler;
    old->sa_flags = static_cast<int>(was.flags & ~RestorerFlag);
    std::memcpy(&old->sa_mask, &was.mask, sizeof was.mask);
  }
  return 0;
#else
  errno = EINVAL;
  return -1;
#endif
}

void addToSet(sigset_t &set, int sig) {
  if (!reservedByTheCLibrary(sig)) {
    sigaddset(&set, sig);
    return;
  }
  // The C library refuses these; the bit is where the kernel reads it.
  constexpr int WordBits = 8 * sizeof(unsigned long);
  unsigned long word = 0;
  std::size_t at = static_cast<std::size_t>((sig - 1) / WordBits);
  auto *bytes = reinterpret_cast<unsigned char *>(&set) + at * sizeof word;
  std::memcpy(&word, bytes, sizeof word);
  word |= 1UL << ((sig - 1) % WordBits);
  std::memcpy(bytes, &word, sizeof word);
}

int setMask(int how, const sigset_t *set, sigset_t *old) {
#ifdef TVX_KERNEL_SIGACTION
  // The kernel's call holds off the reserved signals too, which the C
  // library's would quietly leave out.
  return static_cast<int>(
      ::syscall(SYS_rt_sigprocmask, how, set, old, KernelMaskBytes));
#else
  return ::sigprocmask(how, set, old);
#endif
}

void raiseSignal(int sig) { ::kill(::getpid(), sig); }

std::optional<pid_t> parentOf(pid_t pid) {
  // "pid (name) state ppid ...": the name may hold anything but the last ")".
  // Plain reads: the streams library would double the size of tvx.
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  int fd = sys::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  char stat[512];
  ssize_t got =
      sys::retryInterrupted([&] { return sys::read(fd, stat, sizeof stat); });
  sys::close(fd);
  if (got <= 0)
    return std::nullopt;
  std::string_view line(stat, static_cast<std::size_t>(got));
  std::size_t close = line.rfind(')');
  // ") S 1234": the state, then the parent.
  constexpr std::size_t ParentAfterClose = 4;
  if (close == std::string_view::npos ||
      close + ParentAfterClose >= line.size())
    return std::nullopt;
  std::string_view rest = line.substr(close + ParentAfterClose);
  pid_t parent = -1;
  auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  if (error != std::errc() || parent < 0)
    return std::nullopt;
  return parent;
}

bool listFolder(const char *path, NameSink sink, void *context) {
  // Read straight into a buffer on the stack: the C library's own reading
  // takes a buffer from the heap for each folder.
  int fd = sys::retryInterrupted(
      [&] { return sys::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0)
    return false;
  alignas(dirent64) char buffer[16384];
  bool read = true;
  for (;;) {
    ssize_t n = sys::retryInterrupted(
        [&] { return sys::getdents(fd, buffer, sizeof buffer); });
    if (n <= 0) {
      read = n == 0;
      break;
    }
    // Records of their own length, each aligned for the next.
    for (ssize_t at = 0; at < n;) {
      const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
      sink(context, entry->d_name);
      at += entry->d_reclen;
    }
  }
  sys::close(fd);
  return read;
}

} // namespace tvx::system_facts
