// The pointer wait: the fixed pause, then polling until a button is held.
#pragma once

#include "console/pointer.h"

#include <cstdint>
#include <optional>

namespace tvx {

/// The pointer wait with the state that lasts from one wait to the next.
class PointerWait {
public:
  /// `device` is null when there is no pointer: every wait then returns at
  /// once, so output that is not a terminal never hangs.
  PointerWait(PointerDevice *device, Waiter &waiter) : waiter_(waiter) {
    if (device)
      driver_.emplace(*device);
  }

  /// Pause, then poll until a read finds a button held down. Returns at
  /// once where the pointer's input has gone for good.
  void waitForPointerButton();

  std::uint8_t buttonState() const { return buttonState_; }

private:
  std::optional<PointerDriver> driver_;
  Waiter &waiter_;
  std::uint8_t buttonState_ = 0; // kept when the driver cannot say
};

} // namespace tvx
