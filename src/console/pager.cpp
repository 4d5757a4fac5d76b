// The pager's stop rules and the closing prompt.
#include "console/pager.h"

#include "console/console_output.h"
#include "console/pointer.h"

namespace tvx {

void ListingPager::slotDone(bool linePrinted) {
  if (linePrinted)
    ++linesPrinted_;
  ++slotsSinceStop_;
  if (!pagingEnabled_)
    return;
  // Slots without a line count too, so one among the first 21 makes this stop miss.
  if (linesPrinted_ == FirstStopCount && slotsSinceStop_ == FirstStopCount)
    pageStop();
  if (linesPrinted_ > LaterStopMinLines && slotsSinceStop_ == LaterStopSlots)
    pageStop();
}

void ListingPager::pageStop() {
  out_.writePiece("-- More --");
  // No line end follows yet, so flush before the wait blocks.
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
