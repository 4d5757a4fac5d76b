// Console output to standard output on Windows.
#pragma once

#include "console/console_output.h"

#include <windows.h>

namespace tvx {

/// A console takes UTF-16; anything else the same UTF-8 bytes and CR LF
/// line ends as on other systems, untranslated.
class HandleConsoleOutput final : public ConsoleOutput {
public:
  HandleConsoleOutput();

private:
  void deliver(std::string_view utf8) override;

  HANDLE handle_;
  bool console_;
};

} // namespace tvx
