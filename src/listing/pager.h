// The listing's stops: the Escape check before each directory sector, the
// page stop and the closing prompt.
#pragma once

namespace tvx {

class KeySource;
struct ListingConsole;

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

/// Counts entry lines and directory slots and stops the listing with the
/// page prompt at the fixed counts. Once the slots since the last stop have
/// passed LaterStopSlots without a stop, none comes for the rest of the run.
class ListingPager {
public:
  ListingPager(bool pagingEnabled, ListingConsole &console)
      : pagingEnabled_(pagingEnabled), console_(console) {}

  /// Called after each slot of a directory sector, and after each entry of
  /// a tape or an archive.
  void slotDone(bool linePrinted);

  unsigned linesPrinted() const { return linesPrinted_; }
  unsigned slotsSinceStop() const { return slotsSinceStop_; }

private:
  void stop();

  bool pagingEnabled_;
  ListingConsole &console_;
  unsigned linesPrinted_ = 0;
  unsigned slotsSinceStop_ = 0;
};

/// A page stop: the prompt, the wait, and the listing goes on below it.
void pageStop(ListingConsole &console);

/// The closing prompt, then the wait.
void closingPrompt(ListingConsole &console);

} // namespace tvx
