// The driver's register convention.
#include "console/pointer.h"

namespace tvx {

std::optional<std::uint8_t> PointerDriver::readButtons() {
  device_.call(registers_);
  // The first call's answer in ax is overwritten unread; only the second call decides between
  // error and buttons.
  registers_.ax = ButtonStatusFunction;
  device_.call(registers_);
  if (registers_.ax == DriverError)
    return std::nullopt;
  return static_cast<std::uint8_t>(registers_.bx & ButtonMask);
}

} // namespace tvx
