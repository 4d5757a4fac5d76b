// The control handler and the state it shares with the normal path.
#include "console/windows/control_handler.h"

namespace tvx::control_handler {
namespace {

HANDLE input = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;
// 1 while the mode is tvx's: whoever clears it restores, exactly once.
volatile LONG modeChanged = 0;

void restoreOnce() {
  if (::InterlockedCompareExchange(&modeChanged, 0, 1) == 1)
    ::SetConsoleMode(input, savedMode);
}

BOOL WINAPI onControlEvent(DWORD) {
  restoreOnce();
  return FALSE; // then the default: Ctrl-C, Ctrl-Break and close end tvx
}

} // namespace

void arm(HANDLE handle, DWORD mode) {
  input = handle;
  savedMode = mode;
  ::InterlockedExchange(&modeChanged, 1);
  ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

void restore() { restoreOnce(); }

void disarm() { ::SetConsoleCtrlHandler(onControlEvent, FALSE); }

} // namespace tvx::control_handler
