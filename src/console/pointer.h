// The pointer device behind the register record of a mouse driver, waiting,
// and the pointer-button wait built on both.
#pragma once

#include <cstdint>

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

/// Button bits of the driver's answer.
inline constexpr std::uint8_t LeftButtonBit = 1;
inline constexpr std::uint8_t RightButtonBit = 2;
inline constexpr std::uint8_t MiddleButtonBit = 4;

class PointerDevice {
public:
  virtual ~PointerDevice() = default;
  /// Function code in ax: 0 resets the driver, 3 reports the held buttons in
  /// bx (bit 0 left, bit 1 right, bit 2 middle).
  virtual void call(PointerRegisters &registers) = 0;
};

/// A pointer device over a platform's button state, answering as a mouse
/// driver does: function 0 switches reporting on and answers ax -1, bx 3;
/// function 3 reads what input waits and reports the held buttons in bx,
/// leaving ax as it was.
class ButtonStatePointer : public PointerDevice {
public:
  void call(PointerRegisters &registers) final;

protected:
  virtual void switchReportingOn() = 0;
  /// The buttons held (driver bits), after reading what input waits.
  virtual std::uint8_t heldButtons() = 0;
};

/// Waiting, kept out of the rules so that fakes need no real time.
class Waiter {
public:
  virtual ~Waiter() = default;
  /// The fixed pause before polling starts.
  virtual void pause() = 0;
  /// Blocks until the pointer may have something new to say; false when it
  /// never will (its input has gone).
  virtual bool waitForInput() = 0;
};

/// The pointer wait with the state that lasts from one wait to the next.
class PointerWait {
public:
  /// `device` is null when there is no pointer: every wait then returns at
  /// once, so output that is not a terminal never hangs.
  PointerWait(PointerDevice *device, Waiter &waiter)
      : device_(device), waiter_(waiter) {}

  /// Pause, then poll until a status call finds a button held down.
  void waitForPointerButton();

  std::uint8_t buttonState() const { return buttonState_; }

private:
  PointerDevice *device_;
  Waiter &waiter_;
  PointerRegisters registers_;
  std::uint8_t buttonState_ = 0;
};

} // namespace tvx
