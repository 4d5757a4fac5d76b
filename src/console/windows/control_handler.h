// The console's input mode given back on Ctrl-C, Ctrl-Break and close,
// which Windows reports on a thread of its own.
#pragma once

#include <windows.h>

namespace tvx::control_handler {

/// From now on a control event puts `savedMode` back on `input` before the
/// default handling ends tvx.
void arm(HANDLE input, DWORD savedMode);

/// Puts the saved mode back unless a control event already has; the one
/// restore of the normal path.
void restore();

/// The handler goes again.
void disarm();

} // namespace tvx::control_handler
