// Telling a console handle from any other.
#pragma once

#include <windows.h>

namespace tvx {

/// Whether `handle` is a console (input or screen buffer), not a file, a
/// pipe or nothing.
inline bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode);
}

} // namespace tvx
