// What a listing talks to, handed over as one: the output, the keyboard
// and the pointer wait.
#pragma once

#include "console/console_session.h"
#include "listing/pointer_wait.h"

namespace tvx {

class ConsoleOutput;
class KeySource;

/// The listing's console. The pointer wait lives here for the whole run,
/// so that its state carries from one wait to the next.
struct ListingConsole {
  ListingConsole(ConsoleOutput &output, KeySource &keyboard,
                 PointerDevice *device, Waiter &waiter)
      : out(output), keys(keyboard), pointer(device, waiter) {}
  /// The keyboard, pointer and waits of a platform's session.
  ListingConsole(ConsoleOutput &output, ConsoleSession &session)
      : ListingConsole(output, session.keys(), session.pointer(),
                       session.waiter()) {}

  ConsoleOutput &out;
  KeySource &keys;
  PointerWait pointer;
};

} // namespace tvx
