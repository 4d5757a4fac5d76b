// One run's input, written once for every platform: the key queue or a byte
// stream for the keyboard, the held buttons for the pointer, and the waits.
// A platform supplies only the readers below.
#pragma once

#include "console/console_output.h"
#include "console/input_state.h"
#include "console/key_source.h"
#include "console/pointer.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace tvx {

/// The fixed pause before a pointer wait starts polling.
inline constexpr std::chrono::milliseconds PauseLength{200};

/// A platform's console input: keys and button reports as events.
class InputReader {
public:
  virtual ~InputReader() = default;
  /// Applies every event waiting to `state`, without blocking (but for a
  /// brief wait for the rest of an escape sequence).
  virtual void drain(InputState &state) = 0;
  /// Blocks until more input may have arrived; false once none ever will.
  virtual bool waitForInput() = 0;
  /// Switches button reports on: what resetting the mouse driver does.
  virtual void switchMouseOn() = 0;
  /// Sleeps, reading nothing meanwhile.
  virtual void sleep(std::chrono::milliseconds length) = 0;
};

/// Standard input that is not the console, read a byte per Escape check.
class ByteReader {
public:
  virtual ~ByteReader() = default;
  /// Whether a byte, or the end of the input, is there without waiting.
  virtual bool ready() = 0;
  /// The next byte, waiting for it if need be; none once the input ended.
  virtual std::optional<std::uint8_t> readByte() = 0;
};

/// Answers as a mouse driver does over the input state: function 0
/// switches reporting on and answers ax -1, bx 3; function 3 reads what
/// input waits and reports the held buttons in bx, leaving ax as it was.
class ButtonStatePointer final : public PointerDevice {
public:
  ButtonStatePointer(InputReader &reader, InputState &state)
      : reader_(reader), state_(state) {}
  void call(PointerRegisters &registers) override;

private:
  InputReader &reader_;
  InputState &state_;
};

/// The keyboard, the pointer and the waits of one run, over a platform's
/// readers. `console` is null when the process has no console input;
/// `output` is flushed before any read that would wait, so that what is
/// printed shows while tvx waits.
class ConsoleInput {
public:
  ConsoleInput(InputReader *console, ByteReader &stream, ConsoleOutput &output,
               bool keyboardIsConsole, bool pointerPresent);
  ConsoleInput(const ConsoleInput &) = delete;
  ConsoleInput &operator=(const ConsoleInput &) = delete;

  KeySource &keys();
  /// Null when there is no pointer device.
  PointerDevice *pointer();
  Waiter &waiter() { return waiter_; }
  InputState &state() { return state_; }

private:
  /// Keys from the console's queue.
  class QueuedKeys final : public KeySource {
  public:
    QueuedKeys(InputReader *reader, InputState &state)
        : reader_(reader), state_(state) {}
    KeyRead takeKey() override;

  private:
    InputReader *reader_;
    InputState &state_;
  };

  /// Keys from a byte stream: its end ends the listing.
  class StreamKeys final : public KeySource {
  public:
    StreamKeys(ByteReader &stream, ConsoleOutput &output)
        : stream_(stream), output_(output) {}
    KeyRead takeKey() override;

  private:
    ByteReader &stream_;
    ConsoleOutput &output_;
  };

  class InputWaiter final : public Waiter {
  public:
    InputWaiter(InputReader *reader, InputState &state)
        : reader_(reader), state_(state) {}
    void pause() override;
    bool waitForInput() override;

  private:
    InputReader *reader_;
    InputState &state_;
  };

  InputState state_;
  bool keyboardIsConsole_;
  QueuedKeys queuedKeys_;
  StreamKeys streamKeys_;
  std::optional<ButtonStatePointer> pointer_;
  InputWaiter waiter_;
};

} // namespace tvx
