// The controlling terminal's input: bytes read and decoded into events, the
// exit fence, and standard input read as a plain byte stream.
#pragma once

#include "console/console_input.h"
#include "console/input_decoder.h"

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

  /// Sends a status query on `ttyFd` and discards input until its answer
  /// arrives (or a second passes): reports that were in flight when
  /// reporting went off come before the answer and never reach the shell.
  void fence(int ttyFd, InputState &state);

private:
  std::size_t read(std::span<std::uint8_t> into,
                   std::chrono::milliseconds wait) override;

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
