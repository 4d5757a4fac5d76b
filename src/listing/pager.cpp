// The Escape check, the pager's stop rules and the closing prompt.
#include "listing/pager.h"

#include "console/console_output.h"
#include "console/key_source.h"
#include "listing/listing_console.h"
#include "listing/texts.h"

namespace tvx {

// Decides when a listing halts. The directory walk polls for Escape before each group and reports
// each slot to slotDone, which counts until a stop rule holds. A stop restarts the slot count but
// not the line count.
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
  // Both counts are equal only while no slot has been skipped. Stopping here zeroes the slot count
  // before the next rule tests it.
  if (linesPrinted_ == FirstStopCount && slotsSinceStop_ == FirstStopCount)
    stop();
  if (linesPrinted_ > LaterStopLinesAbove && slotsSinceStop_ == LaterStopSlots)
    stop();
}

void ListingPager::stop() {
  pageStop(console_);
  slotsSinceStop_ = 0;
}

void pageStop(ListingConsole &console) {
  console.out.writePiece(texts::More);
  // The prompt must be on the screen before the wait blocks.
  console.out.flush();
  console.pointer.waitForPointerButton();
  console.out.lineEnd();
}

void closingPrompt(ListingConsole &console) {
  console.out.writePiece(texts::ClosingPrompt);
  console.out.lineEnd();
  console.out.flush();
  console.pointer.waitForPointerButton();
}

} // namespace tvx
