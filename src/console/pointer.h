// The pointer device behind the register record of a mouse driver, the one
// adapter that speaks that convention, and waiting for the device.
#pragma once

#include <cstdint>
#include <optional>

namespace tvx {

/// The register record of the pointer driver, used as both its input and
/// its output; it lasts for the whole run.
struct PointerRegisters {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0,
               flags = 0;
};

inline constexpr std::int16_t ResetFunction = 0;
inline constexpr std::int16_t ButtonStatusFunction = 3;
inline constexpr std::int16_t DriverError = -1;
inline constexpr std::int16_t ButtonMask = 255;
inline constexpr std::int16_t ResetAnswerAx = -1;
inline constexpr std::int16_t ResetAnswerButtons = 3;

/// A mouse driver: called with the function code in ax, 0 resets it and 3
/// reports the held buttons in bx (bit 0 left, bit 1 right, bit 2 middle).
class PointerDevice {
public:
  virtual ~PointerDevice() = default;
  virtual void call(PointerRegisters &registers) = 0;
};

/// The one place that speaks the driver's register convention. It keeps
/// the record for the whole run, so the first read of the run, whose ax is
/// still 0, resets the driver, and later reads repeat whatever the last
/// call left in ax before asking for the buttons.
class PointerDriver {
public:
  explicit PointerDriver(PointerDevice &device) : device_(device) {}

  /// The held buttons, or none when the driver answers with an error.
  std::optional<std::uint8_t> readButtons();

private:
  PointerDevice &device_;
  PointerRegisters registers_;
};

/// Waiting for the pointer, kept out of the rules so that fakes need no
/// real time.
class Waiter {
public:
  virtual ~Waiter() = default;
  /// The fixed pause before polling starts.
  virtual void pause() = 0;
  /// Blocks until the pointer may have something new to say; false when it
  /// never will (its input has gone).
  virtual bool waitForChange() = 0;
};

} // namespace tvx
