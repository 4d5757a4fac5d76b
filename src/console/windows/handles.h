// Telling a console handle from any other.
#pragma once

#include <windows.h>

namespace tvx {

inline bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode);
}

} // namespace tvx
