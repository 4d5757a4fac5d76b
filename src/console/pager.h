// The "-- More --" pager and the closing prompt.
#pragma once

namespace tvx {

class ConsoleOutput;
class PointerWait;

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
