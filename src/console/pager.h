// User interaction around the listing: the Escape check, the "-- More --"
// pager, the pointer-button wait and the closing prompt. The keyboard, the
// pointer driver and waiting sit behind small interfaces.
#pragma once

#include <cstdint>

namespace tvx {

class ConsoleOutput;

inline constexpr std::uint8_t EscapeKeyCode = 27;

/// One keystroke taken from the keyboard, or none waiting, or (for
/// redirected standard input) the end of the input.
struct KeyRead {
  enum class Status { None, Key, InputEnded };
  Status status = Status::None;
  std::uint8_t code = 0;
};

class KeySource {
public:
  virtual ~KeySource() = default;
  /// Never waits for a key to be typed.
  virtual KeyRead takeKey() = 0;
};

enum class EscapeCheck { None, Escape, InputEnded };

/// Takes at most one keystroke: Escape (27) ends the listing; any other key
/// is discarded.
EscapeCheck pollEscape(KeySource &keys);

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

class PointerDevice {
public:
  virtual ~PointerDevice() = default;
  /// Function code in ax: 0 resets the driver, 3 reports the held buttons in
  /// bx (bit 0 left, bit 1 right, bit 2 middle).
  virtual void call(PointerRegisters &registers) = 0;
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

  const PointerRegisters &registers() const { return registers_; }
  std::uint8_t buttonState() const { return buttonState_; }

private:
  PointerDevice *device_;
  Waiter &waiter_;
  PointerRegisters registers_;
  std::uint8_t buttonState_ = 0;
};

inline constexpr unsigned FirstStopCount = 21;
inline constexpr unsigned LaterStopMinLines = 22;
inline constexpr unsigned LaterStopSlots = 23;

/// Counts entry lines and directory slots and stops the listing with
/// "-- More --" at the fixed counts.
class ListingPager {
public:
  ListingPager(bool pagingEnabled, ConsoleOutput &out, PointerWait &pointer)
      : pagingEnabled_(pagingEnabled), out_(out), pointer_(pointer) {}

  /// Called after each of the eight slots of every directory sector.
  void slotDone(bool linePrinted);

  unsigned linesPrinted() const { return linesPrinted_; }
  unsigned slotsSinceStop() const { return slotsSinceStop_; }

private:
  void pageStop();

  bool pagingEnabled_;
  ConsoleOutput &out_;
  PointerWait &pointer_;
  unsigned linesPrinted_ = 0;
  unsigned slotsSinceStop_ = 0;
};

/// "Press any mouse button to close", then the wait.
void closingPrompt(ConsoleOutput &out, PointerWait &pointer);

} // namespace tvx
