// The listing's stops: the Escape check before each directory sector, the
// "-- More --" pager and the closing prompt.
#pragma once

#include <string_view>

namespace tvx {

class ConsoleOutput;
class KeySource;
class PointerWait;

inline constexpr std::string_view MorePrompt = "-- More --";
inline constexpr std::string_view ClosingPromptText =
    "Press any mouse button to close";

enum class EscapeCheck { None, Escape, InputEnded };

/// Takes at most one keystroke: Escape (27) ends the listing; any other key
/// is discarded.
EscapeCheck pollEscape(KeySource &keys);

/// The first stop: entry lines and slots since the start both at this.
inline constexpr unsigned FirstStopCount = 21;
/// Later stops: more entry lines than this in all ...
inline constexpr unsigned LaterStopLinesAbove = 22;
/// ... and exactly this many slots since the last stop.
inline constexpr unsigned LaterStopSlots = 23;

/// Counts entry lines and directory slots and stops the listing with
/// "-- More --" at the fixed counts. Once the slots since the last stop have
/// passed LaterStopSlots without a stop, none comes for the rest of the run.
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
