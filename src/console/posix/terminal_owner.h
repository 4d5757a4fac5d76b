// Who holds the terminal. tvx takes it (its settings, mouse reporting) only
// while its process group is the terminal's foreground group, takes it again
// wherever it finds it otherwise, and gives it back exactly as found. The
// signal handlers and the normal path share this one state.
#pragma once

#include <termios.h>

namespace tvx::terminal_owner {

/// Prepares the shared state before anything changes: `terminalFd` is the
/// terminal whose settings change, `found` its settings as found and `raw`
/// tvx's; mouse reporting is switched on `ttyFd`. Where `orphaned`, no stop
/// signal can stop tvx (see holdsThroughStops).
void arm(int terminalFd, const termios &found, const termios &raw, int ttyFd,
         bool orphaned);

/// Forgets the terminal: from now on nothing here changes it.
void disarm();

/// Whether tvx's process group is the terminal's foreground group.
bool inForeground();

/// Whether the terminal has gone for good: hung up, or no longer the
/// controlling terminal. Nothing is left to take or give back then.
bool gone();

/// Whether the terminal refused to switch mouse reporting on: then no
/// click will come.
bool mouseRefused();

/// Takes the terminal where tvx's group is in the foreground: tvx's
/// settings where the terminal has others, and mouse reporting with them
/// once it is wanted. From the background the settings stay as they are
/// and reporting goes off, where the terminal may be written; an
/// interrupted settings call is retried while tvx is in front. Returns
/// whether tvx holds the terminal now. Async-signal-safe.
bool take();

/// Mouse reporting belongs to tvx's settings from now on: switched on at
/// once where tvx holds the terminal, and on every later take.
void wantMouse();
bool mouseWanted();

/// Mouse reporting off, where it was on. Async-signal-safe.
void mouseOff();

/// Mouse reporting off and the settings as found, where tvx holds the
/// terminal in the foreground; from the background reporting off alone,
/// where the terminal may be written. Async-signal-safe.
void giveBack();

/// Whether tvx's process group is orphaned, so that the kernel discards
/// every stop signal but SIGSTOP: a stop then must not give the terminal
/// back, since no continue will come to take it again.
bool holdsThroughStops();

} // namespace tvx::terminal_owner
