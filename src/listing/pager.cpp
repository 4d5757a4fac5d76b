// The Escape check, the pager's stop rules and the closing prompt.
#include "listing/pager.h"

#include "console/console_output.h"
#include "console/key_source.h"
#include "console/pointer.h"

namespace tvx {

EscapeCheck pollEscape(KeySource &keys) {
  KeyRead key = keys.takeKey();
  if (key.status == KeyRead::Status::InputEnded)
    return EscapeCheck::InputEnded;
  if (key.status == KeyRead::Status::Key && key.code == EscapeKeyCode)
    return EscapeCheck::Escape;
  return EscapeCheck::None;
}

void ListingPager::slotDone(bool linePrinted) {
  if (linePrinted)
    ++linesPrinted_;
  ++slotsSinceStop_;
  if (!pagingEnabled_)
    return;
  if (linesPrinted_ == FirstStopCount && slotsSinceStop_ == FirstStopCount)
    pageStop();
  if (linesPrinted_ > LaterStopLinesAbove && slotsSinceStop_ == LaterStopSlots)
    pageStop();
}

void ListingPager::pageStop() {
  out_.writePiece(MorePrompt);
  out_.flush();
  pointer_.waitForPointerButton();
  slotsSinceStop_ = 0;
  out_.lineEnd();
}

void closingPrompt(ConsoleOutput &out, PointerWait &pointer) {
  out.writePiece(ClosingPromptText);
  out.lineEnd();
  out.flush();
  pointer.waitForPointerButton();
}

} // namespace tvx
