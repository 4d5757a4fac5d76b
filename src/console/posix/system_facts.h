// What differs from one POSIX system to the next: which signals end a
// process, the signals the C library keeps for itself, who a process's
// parent is, and how a folder's names are read. linux_facts.cpp answers for
// Linux, posix_facts.cpp for any other system from POSIX alone; the build takes
// one of them.
#pragma once

#include <csignal>
#include <optional>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace tvx::system_facts {

/// Every signal whose default action ends a process, each once: SIGPIPE and
/// SIGKILL, which no program may catch, among them.
std::span<const int> endingSignals();

/// The C library refuses these for its own use (Linux's 32 and 33), though
/// the kernel delivers them to anyone who sends them. The calls below take
/// them all the same. None outside Linux.
bool reservedByTheCLibrary(int sig);

/// sigaction, for reserved signals too. Async-signal-safe.
int setAction(int sig, const struct sigaction *action, struct sigaction *old);

/// sigaddset, for reserved signals too. Async-signal-safe.
void addToSet(sigset_t &set, int sig);

/// sigprocmask, holding off reserved signals too. Async-signal-safe.
int setMask(int how, const sigset_t *set, sigset_t *old);

/// Sends `sig` to this process. Async-signal-safe.
void raiseSignal(int sig);

/// The parent of process `pid`, or none where the system does not say.
std::optional<pid_t> parentOf(pid_t pid);

/// What is given each name a folder holds.
using NameSink = void (*)(void *context, std::string_view name);

/// Gives each name in the folder at `path` to `sink`, with `context`, in
/// the order the system reads them, "." and ".." among them; false where
/// the folder cannot be opened or read to its end.
bool listFolder(const char *path, NameSink sink, void *context);

} // namespace tvx::system_facts
