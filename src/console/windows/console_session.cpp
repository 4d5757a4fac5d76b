// The Windows console for one run: the input mode set for records and put
// back on every exit.
#include "console/console_session.h"

#include "base/windows/console_handle.h"
#include "console/windows/control_handler.h"
#include "console/windows/record_input.h"

#include <memory>

namespace tvx {
namespace {

// Chooses the run's input by which standard handles are consoles, and changes the console's mode
// only while the object lives. The constructor saves the mode, arms the control handler, sets the
// run mode and then builds input_; with no console, or a mode that can't be set, input_ reads
// stream_ alone. The destructor and a failed switch share restore(), which armed_ limits to one
// pass.
class WindowsConsoleSession final : public ConsoleSession {
public:
  explicit WindowsConsoleSession(ConsoleOutput &output) {
    HANDLE stdinHandle = ::GetStdHandle(STD_INPUT_HANDLE);
    bool outputIsConsole = isConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
    bool keyboardIsConsole = isConsole(stdinHandle);
    HANDLE conin = INVALID_HANDLE_VALUE;
    if (keyboardIsConsole) {
      conin = stdinHandle;
    } else if (outputIsConsole) {
      // Standard input is redirected but the output is a console: CONIN$ still reaches the
      // console's input, through a handle the destructor must close.
      conin = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
      ownsConin_ = conin != INVALID_HANDLE_VALUE;
    }
    conin_ = conin;
    bool pointerPresent = outputIsConsole && isConsole(conin);
    if (!isConsole(conin) || !::GetConsoleMode(conin, &savedMode_)) {
      input_ = ConsoleInput::redirected(stream_, output);
      return;
    }
    // Records, not lines; quick edit off, or a click would start a
    // selection instead of reaching tvx. Ctrl-C stays a signal.
    DWORD runMode =
        (savedMode_ | ENABLE_EXTENDED_FLAGS) &
        ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE | ENABLE_LINE_INPUT |
                            ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT |
                            ENABLE_MOUSE_INPUT);
    // Armed before the mode changes, so a control event right after the change already finds the
    // mode to put back.
    control_handler::arm(conin, savedMode_);
    armed_ = true;
    if (!::SetConsoleMode(conin, runMode)) {
      restore();
      input_ = ConsoleInput::redirected(stream_, output);
      return;
    }
    // The mouse bit is still off here: a saved mode of 0x1F7 gives a runMode of 0x1A1.
    reader_.attach(conin, runMode);
    input_ = keyboardIsConsole
                 ? ConsoleInput::terminal(reader_, pointerPresent)
                 : ConsoleInput::redirected(
                       stream_, output, pointerPresent ? &reader_ : nullptr);
  }

  ~WindowsConsoleSession() override {
    restore();
    if (ownsConin_)
      ::CloseHandle(conin_);
  }

  WindowsConsoleSession(const WindowsConsoleSession &) = delete;
  WindowsConsoleSession &operator=(const WindowsConsoleSession &) = delete;

private:
  ConsoleInput &input() override { return *input_; }

  void restore() noexcept {
    if (!armed_)
      return;
    // Mode first, then handler: the other way round, Ctrl-C in between would end tvx with the run
    // mode left on.
    control_handler::restore();
    control_handler::disarm();
    armed_ = false;
  }

  HANDLE conin_ = INVALID_HANDLE_VALUE;
  bool ownsConin_ = false;
  bool armed_ = false;
  DWORD savedMode_ = 0;
  RecordReader reader_;
  HandleRedirectedInput stream_;
  // Declared last, so destroyed before the reader_ and stream_ it was built from.
  std::unique_ptr<ConsoleInput> input_;
};

} // namespace

std::unique_ptr<ConsoleSession> openConsoleSession(ConsoleOutput &output) {
  return std::make_unique<WindowsConsoleSession>(output);
}

} // namespace tvx
