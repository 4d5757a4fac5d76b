// What the tests' helpers need of a POSIX system beyond POSIX itself: a
// pseudo-terminal, the state of a process, the signals there are.
// linux_support.cpp answers for Linux, posix_support.cpp for any other
// system from POSIX alone (and is built on Linux too, where a build asks
// for it); the build takes one of them, with the program's facts.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tvx::test::support_facts {

/// Opens a pseudo-terminal: its master and its slave, both closed on exec.
/// False where the system has none to give.
bool openPseudoTerminal(int &master, int &slave);

/// A pipe whose ends are closed on exec; false where it cannot be made.
bool closeOnExecPipe(int ends[2]);

/// The state of process `pid` as the system shows it ('S' sleeping, 'T'
/// stopped, 'Z' ended): 0 where it cannot be read.
char processState(pid_t pid);

/// The highest signal number there is.
int highestSignal();

/// Signals that end a process by default on this system beside the ones
/// POSIX names for every system.
std::vector<int> systemsOwnEndingSignals();

/// Signals that end a process by default here that the program's facts do
/// not know of: none where the program takes this system's own, the
/// system's own where it takes those of any POSIX system.
std::vector<int> beyondTheProgramsFacts();

/// Whether the program's facts look up a process's parent, as Linux's do
/// and POSIX alone cannot.
bool programFindsParents();

/// The calls of the seam by which the program's facts open a folder to
/// list it and read its names: open and getdents for Linux's, opendir and
/// readdir for those of any POSIX system.
struct FolderCalls {
  const char *opens;
  const char *reads;
};
FolderCalls programsFolderCalls();

/// A name for a test of signal `sig`: its abbreviation where the system
/// has one, else its number.
std::string signalName(int sig);

} // namespace tvx::test::support_facts
