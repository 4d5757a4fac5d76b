// The real keyboard, pointer and waits on a Linux terminal, and the guard
// that puts the terminal back as it was on every exit.
#pragma once

#include "console/input_decoder.h"
#include "console/pager.h"

#include <memory>
#include <termios.h>

namespace tvx {

/// Sets up input for one run. When standard input is a terminal it is the
/// keyboard, switched to non-canonical mode without echo. When standard
/// output is a terminal and the controlling terminal opens, that terminal's
/// xterm mouse reporting is the pointer. Everything is undone by restore(),
/// which the destructor and the signal handlers both reach.
class TerminalSession {
public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession &) = delete;
  TerminalSession &operator=(const TerminalSession &) = delete;

  KeySource &keys();
  /// Null when there is no pointer device.
  PointerDevice *pointer();
  Waiter &waiter();

  /// Reporting off, in-flight reports drained, settings restored. Safe to
  /// call more than once.
  void restore();

private:
  class TerminalKeys;
  class StreamKeys;
  class MousePointer;
  class TerminalWaiter;
  friend class TerminalKeys;
  friend class MousePointer;
  friend class TerminalWaiter;

  /// Reads every byte waiting on the terminal into the input state; a lone
  /// ESC at the end waits briefly for the rest of a sequence.
  void drainInput();
  bool readAvailable(int timeoutMs);
  void enableMouse();
  void fence();

  int inputFd_ = -1; // the terminal read for keys and reports
  int ttyFd_ = -1;   // the controlling terminal, for control sequences
  bool keyboardIsTerminal_ = false;
  bool pointerPresent_ = false;
  bool mouseOn_ = false;
  bool rawActive_ = false;
  bool inputGone_ = false;
  termios saved_{};
  InputDecoder decoder_;
  InputState state_;

  struct Parts;
  std::unique_ptr<Parts> parts_;
};

} // namespace tvx
