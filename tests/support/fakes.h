// Scripted stand-ins for the keyboard, the pointer driver and waiting.
#pragma once

#include "console/key_source.h"
#include "console/pointer.h"

#include <deque>
#include <map>
#include <vector>

namespace tvx::test {

/// Keys handed out one per check, in order; then none (or end of input).
class ScriptedKeys final : public KeySource {
public:
  explicit ScriptedKeys(std::vector<std::uint8_t> keys = {},
                        bool endOfInputAfter = false)
      : keys_(keys.begin(), keys.end()), endAfter_(endOfInputAfter) {}
  KeyRead takeKey() override {
    ++checks;
    if (keys_.empty())
      return endAfter_ ? KeyRead{KeyRead::Status::InputEnded} : KeyRead{};
    std::uint8_t key = keys_.front();
    keys_.pop_front();
    return {KeyRead::Status::Key, key};
  }
  unsigned checks = 0;

private:
  std::deque<std::uint8_t> keys_;
  bool endAfter_;
};

/// A mouse on a virtual clock: the pause takes 200 units, waiting for input
/// jumps to the next change of the buttons. It answers as PointerDevice
/// promises: reset gives ax -1 and bx 3, a status call keeps ax.
class FakeMouse final : public PointerDevice, public Waiter {
public:
  static constexpr unsigned PauseLength = 200;

  /// The buttons (driver bits) from `time` on.
  FakeMouse &at(unsigned time, std::uint8_t buttons) {
    timeline_[time] = buttons;
    return *this;
  }
  /// Every status call answers ax = -1 (and garbage in bx).
  bool failingStatus = false;

  void call(PointerRegisters &r) override {
    functions.push_back(r.ax);
    if (r.ax == ResetFunction) {
      r.ax = ResetAnswerAx;
      r.bx = ResetAnswerButtons;
    } else if (r.ax == ButtonStatusFunction) {
      r.bx = buttonsNow();
      if (failingStatus) {
        r.ax = DriverError;
        r.bx = 0x7F;
      }
    }
  }
  void pause() override {
    ++pauses;
    now += PauseLength;
  }
  bool waitForChange() override {
    auto next = timeline_.upper_bound(now);
    if (next == timeline_.end())
      return false; // the script ran out: the wait would never end
    now = next->first;
    return true;
  }

  std::uint8_t buttonsNow() const {
    auto at = timeline_.upper_bound(now);
    if (at == timeline_.begin())
      return 0;
    return std::prev(at)->second;
  }

  unsigned now = 0;
  unsigned pauses = 0;
  std::vector<std::int16_t> functions; // ax at each driver call

private:
  std::map<unsigned, std::uint8_t> timeline_;
};

} // namespace tvx::test
