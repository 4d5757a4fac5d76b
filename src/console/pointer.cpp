// The pointer-button wait.
#include "console/pointer.h"

namespace tvx {

void ButtonStatePointer::call(PointerRegisters &r) {
  if (r.ax == ResetFunction) {
    switchReportingOn();
    r.ax = ResetAnswerAx;
    r.bx = ResetAnswerButtons;
    return;
  }
  if (r.ax == ButtonStatusFunction)
    r.bx = heldButtons();
}

void PointerWait::waitForPointerButton() {
  if (!device_)
    return;
  waiter_.pause();
  for (;;) {
    // The first pass of the run still has ax 0 and so resets the driver;
    // later passes repeat whatever the last call left there.
    device_->call(registers_);
    registers_.ax = ButtonStatusFunction;
    device_->call(registers_);
    if (registers_.ax != DriverError)
      buttonState_ = static_cast<std::uint8_t>(registers_.bx & ButtonMask);
    if (buttonState_ > 0)
      return;
    if (!waiter_.waitForInput())
      return;
  }
}

} // namespace tvx
