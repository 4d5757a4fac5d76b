// The POSIX fallback for the facts of one system, built and checked here
// on Linux so that it stays ready for a port.
#include "console/posix/system_facts.h"
#include "support/posix/folder_listing_check.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace tvx {
namespace {

TEST(PosixFacts, EndingSignalsAreThoseThatEndAProcessEachOnce) {
  std::span<const int> signals = system_facts::endingSignals();
  std::set<int> unique(signals.begin(), signals.end());
  EXPECT_EQ(unique.size(), signals.size());
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGPIPE, SIGALRM,
                  SIGUSR1, SIGUSR2, SIGXCPU, SIGSYS})
    EXPECT_TRUE(unique.count(sig)) << sig;
  for (int sig :
       {SIGCHLD, SIGWINCH, SIGURG, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP})
    EXPECT_FALSE(unique.count(sig)) << sig;
    // The real-time signals, where the system has them, end a process too.
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    EXPECT_TRUE(unique.count(sig)) << sig;
#endif
}

TEST(PosixFacts, NothingReservedAndNoParentToLearn) {
  for (int sig = 1; sig < 65; ++sig)
    EXPECT_FALSE(system_facts::reservedByTheCLibrary(sig));
  EXPECT_EQ(system_facts::parentOf(::getpid()), std::nullopt);
  sigset_t set, old;
  sigemptyset(&set);
  system_facts::addToSet(set, SIGUSR1);
  EXPECT_EQ(system_facts::setMask(SIG_BLOCK, &set, &old), 0);
  EXPECT_EQ(system_facts::setMask(SIG_SETMASK, &old, nullptr), 0);
}

TEST(PosixFacts, ListsEveryNameOfAFolder) {
  test::expectEveryNameOfAFolderListed();
}

} // namespace
} // namespace tvx
