// What the platform gives one run: the standard output, and the keyboard, the
// pointer and waiting, with the terminal put back as it was at the end.
#pragma once

#include "console/console_input.h"
#include "console/console_output.h"

#include <memory>

namespace tvx {

/// Input for one run. Destroying it gives the terminal back as it was.
class ConsoleSession {
public:
  virtual ~ConsoleSession() = default;
  KeySource &keys() { return input().keys(); }
  /// Null when there is no pointer device.
  PointerDevice *pointer() { return input().pointer(); }
  Waiter &waiter() { return input().waiter(); }

protected:
  virtual ConsoleInput &input() = 0;
};

/// Takes over standard input and the terminal for the listing; `output` is
/// flushed before any read that would wait.
std::unique_ptr<ConsoleSession> openConsoleSession(ConsoleOutput &output);

/// The console output on standard output. flush() throws RunFailure when
/// the output refuses the text.
std::unique_ptr<ConsoleOutput> openStandardOutput();

} // namespace tvx
