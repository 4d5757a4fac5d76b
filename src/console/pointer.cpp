// The pointer-button wait.
#include "console/pointer.h"

namespace tvx {

std::optional<std::uint8_t> PointerDriver::readButtons() {
  device_.call(registers_);
  registers_.ax = ButtonStatusFunction;
  device_.call(registers_);
  if (registers_.ax == DriverError)
    return std::nullopt;
  return static_cast<std::uint8_t>(registers_.bx & ButtonMask);
}

void PointerWait::waitForPointerButton() {
  if (!driver_)
    return;
  waiter_.pause();
  for (;;) {
    if (std::optional<std::uint8_t> held = driver_->readButtons())
      buttonState_ = *held;
    if (buttonState_ > 0)
      return;
    if (!waiter_.waitForInput())
      return;
  }
}

} // namespace tvx
