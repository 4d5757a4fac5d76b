// The guard that sets the terminal up for one run and puts it back as it
// was found on every exit.
#pragma once

#include "console/console_session.h"
#include "console/posix/terminal_input.h"

#include <memory>
#include <termios.h>

namespace tvx {

/// Sets up input for one run. The keyboard is the controlling terminal when
/// standard input is that terminal, switched to non-canonical mode without
/// echo; any other standard input is read a byte per check. When standard
/// output is a terminal, the controlling terminal's mouse reporting is the
/// pointer. Started in the background, it stops until brought forward, as
/// any program that uses the terminal does. restore(), which the destructor
/// calls, undoes everything.
class TerminalSession final : public ConsoleSession {
public:
  explicit TerminalSession(ConsoleOutput &output);
  ~TerminalSession() override;
  TerminalSession(const TerminalSession &) = delete;
  TerminalSession &operator=(const TerminalSession &) = delete;

  /// Reporting off, in-flight reports drained, settings as found, signals
  /// given back. Safe to call more than once.
  void restore() noexcept;

private:
  ConsoleInput &input() override { return *input_; }

  int ttyFd_ = -1; // the controlling terminal, for control sequences
  bool ownsTtyFd_ = false;
  bool armed_ = false;
  TerminalReader reader_;
  FdRedirectedInput stream_;
  std::unique_ptr<ConsoleInput> input_;
};

} // namespace tvx
