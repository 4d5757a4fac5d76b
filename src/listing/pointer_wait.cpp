// The pointer-button wait.
#include "listing/pointer_wait.h"

namespace tvx {

void PointerWait::waitForPointerButton() {
  if (!driver_)
    return;
  waiter_.pause();
  for (;;) {
    if (std::optional<std::uint8_t> held = driver_->readButtons())
      buttonState_ = *held;
    // The state outlives the call, so an empty read after an earlier press was held ends the wait
    // at once.
    if (buttonState_ > 0)
      return;
    if (!waiter_.waitForChange())
      return;
  }
}

} // namespace tvx
