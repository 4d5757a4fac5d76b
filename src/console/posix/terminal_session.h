// The real keyboard, pointer and waits on a POSIX terminal, and the guard
// that puts the terminal back as it was on every exit.
#pragma once

#include "console/console_session.h"
#include "console/posix/terminal_input.h"

#include <termios.h>

namespace tvx {

/// Mouse reporting of the controlling terminal, told to the signal path.
class MouseReporting {
public:
  explicit MouseReporting(int ttyFd) : ttyFd_(ttyFd) {}
  void switchOn();
  void switchOff();
  bool isOn() const { return on_; }

private:
  int ttyFd_;
  bool on_ = false;
};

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

  KeySource &keys() override;
  PointerDevice *pointer() override;
  Waiter &waiter() override;

  /// Reporting off, in-flight reports drained, settings restored, signals
  /// given back. Safe to call more than once.
  void restore() noexcept;

private:
  class TerminalKeys final : public KeySource {
  public:
    explicit TerminalKeys(TerminalInput &input) : input_(input) {}
    KeyRead takeKey() override;

  private:
    TerminalInput &input_;
  };

  /// Standard input that is not the controlling terminal.
  class StreamKeys final : public KeySource {
  public:
    KeyRead takeKey() override;
  };

  class MousePointer final : public ButtonStatePointer {
  public:
    MousePointer(TerminalInput &input, MouseReporting &mouse)
        : input_(input), mouse_(mouse) {}

  private:
    void switchReportingOn() override { mouse_.switchOn(); }
    std::uint8_t heldButtons() override;

    TerminalInput &input_;
    MouseReporting &mouse_;
  };

  class TerminalWaiter final : public Waiter {
  public:
    explicit TerminalWaiter(TerminalInput &input) : input_(input) {}
    void pause() override;
    bool waitForInput() override;

  private:
    TerminalInput &input_;
  };

  int ttyFd_ = -1;      // the controlling terminal
  int terminalFd_ = -1; // the terminal whose settings change, or -1
  bool keyboardIsTerminal_ = false;
  bool pointerPresent_ = false;
  bool rawActive_ = false;
  termios saved_{};
  TerminalInput input_;
  MouseReporting mouse_;
  TerminalKeys terminalKeys_;
  StreamKeys streamKeys_;
  MousePointer pointer_;
  TerminalWaiter waiter_;
};

} // namespace tvx
