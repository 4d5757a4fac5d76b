// The guard that sets the terminal up for one run and puts it back as it
// was on every exit.
#pragma once

#include "console/console_session.h"
#include "console/posix/terminal_input.h"

#include <optional>
#include <termios.h>

namespace tvx {

/// Sets up input for one run. The keyboard is the controlling terminal when
/// standard input is that terminal, switched to non-canonical mode without
/// echo; any other standard input is read a byte per check. When standard
/// output is a terminal, the controlling terminal's mouse reporting is the
/// pointer. restore(), which the destructor calls, undoes everything.
class TerminalSession final : public ConsoleSession {
public:
  TerminalSession();
  ~TerminalSession() override;
  TerminalSession(const TerminalSession &) = delete;
  TerminalSession &operator=(const TerminalSession &) = delete;

  /// Reporting off, in-flight reports drained, settings restored, signals
  /// given back. Safe to call more than once.
  void restore() noexcept;

private:
  ConsoleInput &input() override { return *input_; }

  int ttyFd_ = -1;      // the controlling terminal
  int terminalFd_ = -1; // the terminal whose settings change, or -1
  bool rawActive_ = false;
  termios saved_{};
  MouseReporting mouse_;
  TerminalReader reader_;
  FdByteReader stream_;
  std::optional<ConsoleInput> input_;
};

} // namespace tvx
