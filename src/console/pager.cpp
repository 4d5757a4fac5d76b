// Paging, pointer wait and Escape rules.
#include "console/pager.h"

#include "console/console_output.h"

namespace tvx {

EscapeCheck pollEscape(KeySource &keys) {
  KeyRead key = keys.takeKey();
  if (key.status == KeyRead::Status::InputEnded)
    return EscapeCheck::InputEnded;
  if (key.status == KeyRead::Status::Key && key.code == EscapeKeyCode)
    return EscapeCheck::Escape;
  return EscapeCheck::None;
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

void ListingPager::slotDone(bool linePrinted) {
  if (linePrinted)
    ++linesPrinted_;
  ++slotsSinceStop_;
  if (!pagingEnabled_)
    return;
  if (linesPrinted_ == FirstStopCount && slotsSinceStop_ == FirstStopCount)
    pageStop();
  if (linesPrinted_ > LaterStopMinLines && slotsSinceStop_ == LaterStopSlots)
    pageStop();
}

void ListingPager::pageStop() {
  out_.writePiece("-- More --");
  out_.flush();
  pointer_.waitForPointerButton();
  slotsSinceStop_ = 0;
  out_.lineEnd();
}

void closingPrompt(ConsoleOutput &out, PointerWait &pointer) {
  out.writePiece("Press any mouse button to close");
  out.lineEnd();
  out.flush();
  pointer.waitForPointerButton();
}

} // namespace tvx
