// The Windows console: output as UTF-16 on a console and as UTF-8 bytes
// elsewhere, key and mouse records for the keyboard and the pointer, and
// the input mode put back on every exit.
#include "console/console_session.h"

#include "base/run_failure.h"
#include "base/windows/utf16.h"
#include "console/console_records.h"
#include "console/input_decoder.h"

#include <array>
#include <string>
#include <vector>

namespace tvx {
namespace {

constexpr DWORD PauseMilliseconds = 200;
constexpr std::size_t OutputBufferLimit = 16384;
constexpr DWORD RecordChunk = 64;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode);
}

/// Standard output: a console takes UTF-16, anything else the same UTF-8
/// bytes and CR LF line ends as on other systems, untranslated.
class HandleConsoleOutput final : public ConsoleOutput {
public:
  HandleConsoleOutput()
      : handle_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        console_(isConsole(handle_)) {}

  void flush() override {
    if (buffer_.empty())
      return;
    std::string bytes;
    bytes.swap(buffer_);
    bool written = console_ ? writeConsole(bytes) : writeFile(bytes);
    if (!written)
      throw RunFailure("write to standard output failed");
  }

private:
  void emit(std::string_view utf8) override {
    // Pieces arrive whole, so the buffer never ends inside a character.
    buffer_.append(utf8);
    if (buffer_.size() >= OutputBufferLimit)
      flush();
  }

  /// Hands `text` to `write` until all of it is taken.
  template <class Text, class Write>
  static bool writeAll(const Text &text, Write write) {
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD wrote = 0;
      if (!write(text.data() + done, static_cast<DWORD>(text.size() - done),
                 &wrote) ||
          wrote == 0)
        return false;
      done += wrote;
    }
    return true;
  }

  bool writeConsole(const std::string &bytes) {
    return writeAll(toUtf16(bytes), [this](const wchar_t *at, DWORD n, DWORD *wrote) {
      return ::WriteConsoleW(handle_, at, n, wrote, nullptr);
    });
  }

  bool writeFile(const std::string &bytes) {
    return writeAll(bytes, [this](const char *at, DWORD n, DWORD *wrote) {
      return ::WriteFile(handle_, at, n, wrote, nullptr);
    });
  }

  HANDLE handle_;
  bool console_;
  std::string buffer_;
};

// The console input handle and the mode to put back, for the control
// handler, which runs on a thread of its own.
HANDLE ctrlInput = INVALID_HANDLE_VALUE;
DWORD ctrlSavedMode = 0;
volatile LONG ctrlModeChanged = 0;

BOOL WINAPI onControlEvent(DWORD) {
  if (::InterlockedCompareExchange(&ctrlModeChanged, 0, 1) == 1)
    ::SetConsoleMode(ctrlInput, ctrlSavedMode);
  return FALSE; // then the default: Ctrl-C, Ctrl-Break and close end tvx
}

/// The console input buffer, read record by record into keys and buttons.
class ConsoleInput {
public:
  ConsoleInput() { events_.reserve(RecordChunk * 3); }

  /// The console input to read from now on.
  void attach(HANDLE handle) { handle_ = handle; }

  /// Reads every record waiting.
  void drain() {
    for (;;) {
      DWORD waiting = 0;
      if (!::GetNumberOfConsoleInputEvents(handle_, &waiting) || waiting == 0)
        return;
      std::array<INPUT_RECORD, RecordChunk> records;
      DWORD read = 0;
      if (!::ReadConsoleInputW(handle_, records.data(), RecordChunk, &read) ||
          read == 0)
        return;
      events_.clear();
      for (DWORD i = 0; i < read; ++i)
        decoder_.feed(recordOf(records[i]), events_);
      for (const InputEvent &event : events_)
        state_.apply(event);
    }
  }

  /// Blocks until a record arrives; false when the handle fails.
  bool waitForInput() {
    state_.forgetPresses();
    return ::WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0;
  }

  InputState &state() { return state_; }

private:
  static ConsoleRecord recordOf(const INPUT_RECORD &r) {
    ConsoleRecord record;
    if (r.EventType == KEY_EVENT) {
      record.kind = ConsoleRecord::Kind::Key;
      record.keyDown = r.Event.KeyEvent.bKeyDown;
      record.virtualKey = r.Event.KeyEvent.wVirtualKeyCode;
      record.character = static_cast<char16_t>(r.Event.KeyEvent.uChar.UnicodeChar);
    } else if (r.EventType == MOUSE_EVENT) {
      record.kind = ConsoleRecord::Kind::Mouse;
      record.buttonState = r.Event.MouseEvent.dwButtonState;
      record.eventFlags = r.Event.MouseEvent.dwEventFlags;
    }
    return record;
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  ConsoleRecordDecoder decoder_;
  InputState state_;
  std::vector<InputEvent> events_;
};

class WindowsConsoleSession final : public ConsoleSession {
public:
  WindowsConsoleSession()
      : stdin_(::GetStdHandle(STD_INPUT_HANDLE)), recordKeys_(*this), pointer_(*this), waiter_(*this) {
    keyboardIsConsole_ = isConsole(stdin_);
    HANDLE conin = INVALID_HANDLE_VALUE;
    if (keyboardIsConsole_) {
      conin = stdin_;
    } else if (isConsole(::GetStdHandle(STD_OUTPUT_HANDLE))) {
      conin = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
      ownsConin_ = conin != INVALID_HANDLE_VALUE;
    }
    pointerPresent_ = isConsole(::GetStdHandle(STD_OUTPUT_HANDLE)) &&
                      isConsole(conin);
    if (!isConsole(conin) || !::GetConsoleMode(conin, &savedMode_))
      return;
    conin_ = conin;
    input_.attach(conin);
    // Records, not lines; quick edit off, or a click would start a
    // selection instead of reaching tvx. Ctrl-C stays a signal.
    runMode_ = (savedMode_ | ENABLE_EXTENDED_FLAGS) &
               ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE | ENABLE_LINE_INPUT |
                                   ENABLE_ECHO_INPUT |
                                   ENABLE_VIRTUAL_TERMINAL_INPUT |
                                   ENABLE_MOUSE_INPUT);
    ctrlInput = conin_;
    ctrlSavedMode = savedMode_;
    ::InterlockedExchange(&ctrlModeChanged, 1);
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
    if (!::SetConsoleMode(conin_, runMode_)) {
      restore();
      pointerPresent_ = keyboardIsConsole_ = false;
      return;
    }
    modeChanged_ = true;
  }

  ~WindowsConsoleSession() override {
    restore();
    if (ownsConin_)
      ::CloseHandle(conin_);
  }

  KeySource &keys() override {
    if (keyboardIsConsole_)
      return recordKeys_;
    return streamKeys_;
  }
  PointerDevice *pointer() override {
    return pointerPresent_ ? &pointer_ : nullptr;
  }
  Waiter &waiter() override { return waiter_; }

private:
  void restore() noexcept {
    if (::InterlockedCompareExchange(&ctrlModeChanged, 0, 1) == 1)
      ::SetConsoleMode(conin_, savedMode_);
    modeChanged_ = false;
    ::SetConsoleCtrlHandler(onControlEvent, FALSE);
  }

  void switchMouseOn() {
    if (mouseOn_ || !modeChanged_)
      return;
    mouseOn_ = ::SetConsoleMode(conin_, runMode_ | ENABLE_MOUSE_INPUT);
  }

  class RecordKeys final : public KeySource {
  public:
    explicit RecordKeys(WindowsConsoleSession &session) : session_(session) {}
    KeyRead takeKey() override {
      session_.input_.drain();
      if (!session_.input_.state().hasKey())
        return {};
      return {KeyRead::Status::Key, session_.input_.state().takeKey()};
    }

  private:
    WindowsConsoleSession &session_;
  };

  /// Standard input that is not the console: one byte per check.
  class StreamKeys final : public KeySource {
  public:
    KeyRead takeKey() override {
      HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
      std::uint8_t byte = 0;
      DWORD got = 0;
      if (in == nullptr || in == INVALID_HANDLE_VALUE ||
          !::ReadFile(in, &byte, 1, &got, nullptr) || got == 0)
        return {KeyRead::Status::InputEnded};
      return {KeyRead::Status::Key, byte};
    }
  };

  class MousePointer final : public ButtonStatePointer {
  public:
    explicit MousePointer(WindowsConsoleSession &session) : session_(session) {}

  private:
    void switchReportingOn() override { session_.switchMouseOn(); }
    std::uint8_t heldButtons() override {
      session_.input_.drain();
      return session_.input_.state().buttons();
    }

    WindowsConsoleSession &session_;
  };

  class ConsoleWaiter final : public Waiter {
  public:
    explicit ConsoleWaiter(WindowsConsoleSession &session) : session_(session) {}
    void pause() override {
      ::Sleep(PauseMilliseconds);
      // What happened during the pause is known only as its end state.
      session_.input_.drain();
      session_.input_.state().forgetPresses();
    }
    bool waitForInput() override { return session_.input_.waitForInput(); }

  private:
    WindowsConsoleSession &session_;
  };

  HANDLE stdin_;
  HANDLE conin_ = INVALID_HANDLE_VALUE;
  bool ownsConin_ = false;
  bool keyboardIsConsole_ = false;
  bool pointerPresent_ = false;
  bool modeChanged_ = false;
  bool mouseOn_ = false;
  DWORD savedMode_ = 0;
  DWORD runMode_ = 0;
  ConsoleInput input_;
  RecordKeys recordKeys_;
  StreamKeys streamKeys_;
  MousePointer pointer_;
  ConsoleWaiter waiter_;
};

} // namespace

std::unique_ptr<ConsoleSession> openConsoleSession() {
  return std::make_unique<WindowsConsoleSession>();
}

std::unique_ptr<ConsoleOutput> openStandardOutput() {
  return std::make_unique<HandleConsoleOutput>();
}

} // namespace tvx
