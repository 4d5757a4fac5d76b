// The terminal's way back when a signal ends or stops tvx: handlers that
// make async-signal-safe calls only, over state prepared in advance.
#pragma once

#include <csignal>
#include <termios.h>

namespace tvx::signal_path {

/// Hooks every catchable signal whose default ends the process, the stop
/// signals and SIGCONT, leaving alone any that tvx's parent set to be
/// ignored. From then on a signal that ends tvx first restores `saved` on
/// `terminalFd` and switches mouse reporting off on `ttyFd`; a stop does the
/// same, and continuing applies `raw` and reporting again.
void arm(int terminalFd, const termios &saved, const termios &raw, int ttyFd);

/// Tells the handlers whether mouse reporting is on; said before switching
/// it on and after switching it off, so a signal in between does no harm.
void noteMouse(bool on);

/// The terminal is back as it was: the original dispositions return.
void disarm();

/// Holds the handled signals off while the normal path restores, so that no
/// signal or stop lands between "settings restored" and "nothing left".
class BlockedSignals {
public:
  BlockedSignals();
  ~BlockedSignals();
  BlockedSignals(const BlockedSignals &) = delete;
  BlockedSignals &operator=(const BlockedSignals &) = delete;

private:
  sigset_t previous_;
};

} // namespace tvx::signal_path
