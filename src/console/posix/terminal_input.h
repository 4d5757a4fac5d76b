// The controlling terminal's input: what waits there, decoded into keys,
// held buttons and status answers.
#pragma once

#include "console/input_decoder.h"

#include <vector>

namespace tvx {

class TerminalInput {
public:
  TerminalInput();

  /// The terminal to read from now on; until then there is none.
  void attach(int fd) { fd_ = fd; }

  /// Reads every byte waiting. A lone ESC at the end waits briefly for the
  /// rest of a sequence before it counts as the Escape key.
  void drain();

  /// Blocks until more input arrives; false once the terminal has gone.
  bool waitForInput();

  /// Sends a status query on `ttyFd` and discards input until its answer
  /// arrives (or a second passes): reports that were in flight when
  /// reporting went off come before the answer and never reach the shell.
  void fence(int ttyFd);

  InputState &state() { return state_; }

private:
  bool readAvailable(int timeoutMs);

  int fd_ = -1;
  bool gone_ = false;
  InputDecoder decoder_;
  InputState state_;
  std::vector<InputEvent> events_; // reused, so reading never allocates
};

} // namespace tvx
