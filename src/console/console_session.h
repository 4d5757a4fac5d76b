// What the platform gives one run: the standard output, and the keyboard, the
// pointer and waiting, with the terminal put back as it was at the end.
#pragma once

#include "console/console_output.h"
#include "console/key_source.h"
#include "console/pointer.h"

#include <memory>

namespace tvx {

/// Input for one run. Destroying it gives the terminal back as it was.
class ConsoleSession {
public:
  virtual ~ConsoleSession() = default;
  virtual KeySource &keys() = 0;
  /// Null when there is no pointer device.
  virtual PointerDevice *pointer() = 0;
  virtual Waiter &waiter() = 0;
};

/// Takes over standard input and the terminal for the listing.
std::unique_ptr<ConsoleSession> openConsoleSession();

/// The console output on standard output. flush() throws RunFailure when
/// the output refuses the text.
std::unique_ptr<ConsoleOutput> openStandardOutput();

} // namespace tvx
