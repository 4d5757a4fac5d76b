// The controlling terminal's input: bytes read and decoded into events, the
// exit fence, and standard input read as a plain byte stream.
#pragma once

#include "console/console_input.h"
#include "console/input_decoder.h"

#include <functional>

namespace tvx {

/// The controlling terminal's input. It is read only while tvx holds the
/// terminal: every read and every wait first takes the terminal, where tvx
/// is in the foreground, so a job brought forward without a continue signal
/// gets its settings back at its next wait.
class TerminalReader final : public InputReader, private ByteStream {
public:
  /// The terminal to read from now on; until then there is none.
  void attach(int fd) { fd_ = fd; }

  void drain(InputState &state) override;
  bool waitForInput() override;
  bool gone() const override;
  void switchMouseOn() override;
  void sleep(std::chrono::milliseconds length) override;

  /// With reporting still on, reads on until the buttons held now have
  /// been released, or a quarter of a second has passed: the release of
  /// the click that ended the wait must not come after the fence's answer,
  /// which a multiplexer may give itself at once.
  void awaitRelease(InputState &state);

  /// Asks for the terminal's attributes on `ttyFd` and discards input
  /// until the answer arrives (or a second passes): reports that were in
  /// flight when reporting went off come before the answer and never reach
  /// the shell.
  void fence(int ttyFd, InputState &state);

private:
  std::size_t read(std::span<std::uint8_t> into,
                   std::chrono::milliseconds wait) override;
  /// Reads and decodes input into `state` until `done`, for `wait` at most.
  void readUntil(InputState &state, std::chrono::milliseconds wait,
                 const std::function<bool()> &done);

  int fd_ = -1;
  bool gone_ = false;
  TerminalStreamDecoder decoder_;
};

/// Standard input that is not the controlling terminal.
class FdRedirectedInput final : public RedirectedInput {
public:
  explicit FdRedirectedInput(int fd) : fd_(fd) {}
  bool ready() override;
  std::optional<std::uint8_t> readByte() override;

private:
  int fd_;
};

} // namespace tvx
