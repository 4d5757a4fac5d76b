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
#include <memory>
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
  /// Whether the console has gone for good (a terminal that hung up): no
  /// key or button will ever come again.
  virtual bool gone() const = 0;
  /// Switches button reports on: what resetting the mouse driver does.
  virtual void switchMouseOn() = 0;
  /// Sleeps, reading nothing meanwhile.
  virtual void sleep(std::chrono::milliseconds length) = 0;
};

/// Standard input that is not the console, read a byte per Escape check.
class RedirectedInput {
public:
  virtual ~RedirectedInput() = default;
  /// Whether a byte, or the end of the input, is there without waiting.
  virtual bool ready() = 0;
  /// The next byte, waiting for it if need be; none once the input ended.
  virtual std::optional<std::uint8_t> readByte() = 0;
};

/// The mouse driver that a console's input gives: function 0 switches
/// reporting on and answers ax -1, bx 3; function 3 reads what input waits
/// and reports the held buttons in bx, leaving ax as it was.
class ConsoleMouseDriver final : public PointerDevice {
public:
  ConsoleMouseDriver(InputReader &reader, InputState &state)
      : reader_(reader), state_(state) {}
  void call(PointerRegisters &registers) override;

private:
  InputReader &reader_;
  InputState &state_;
};

/// The keyboard, the pointer and the waits of one run, over a platform's
/// readers.
class ConsoleInput {
public:
  /// Keys from the console's own input, which also gives the pointer where
  /// `withPointer`. Once the console has gone, the keyboard tells the end
  /// of its input, as a file's end does.
  static std::unique_ptr<ConsoleInput> terminal(InputReader &console,
                                                bool withPointer);
  /// Keys read a byte per check from redirected standard input; `output`
  /// is flushed before a read that would wait, so what is printed shows
  /// meanwhile. The pointer, if any, is `buttons`, a console's input.
  static std::unique_ptr<ConsoleInput>
  redirected(RedirectedInput &keys, ConsoleOutput &output,
             InputReader *buttons = nullptr);

  ConsoleInput(const ConsoleInput &) = delete;
  ConsoleInput &operator=(const ConsoleInput &) = delete;

  KeySource &keys() { return *keys_; }
  /// Null when there is no pointer device.
  PointerDevice *pointer() { return pointer_ ? &*pointer_ : nullptr; }
  Waiter &waiter() { return waiter_; }
  InputState &state() { return state_; }

private:
  explicit ConsoleInput(InputReader *reader) : waiter_(reader, state_) {}

  /// Keys from the console's queue.
  class QueuedKeys final : public KeySource {
  public:
    QueuedKeys(InputReader &reader, InputState &state)
        : reader_(reader), state_(state) {}
    KeyRead takeKey() override;

  private:
    InputReader &reader_;
    InputState &state_;
  };

  /// Keys from a byte stream: its end ends the listing.
  class StreamKeys final : public KeySource {
  public:
    StreamKeys(RedirectedInput &stream, ConsoleOutput &output)
        : stream_(stream), output_(output) {}
    KeyRead takeKey() override;

  private:
    RedirectedInput &stream_;
    ConsoleOutput &output_;
  };

  /// Waits on the console's input; with none, nothing ever waits.
  class InputWaiter final : public Waiter {
  public:
    InputWaiter(InputReader *reader, InputState &state)
        : reader_(reader), state_(state) {}
    void pause() override;
    bool waitForChange() override;

  private:
    InputReader *reader_;
    InputState &state_;
  };

  InputState state_;
  std::optional<QueuedKeys> queuedKeys_;
  std::optional<StreamKeys> streamKeys_;
  KeySource *keys_ = nullptr;
  std::optional<ConsoleMouseDriver> pointer_;
  InputWaiter waiter_;
};

} // namespace tvx
