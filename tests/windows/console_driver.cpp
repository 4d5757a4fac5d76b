// Drives tvx.exe on the console it shares with this program: waits until
// tvx has switched the console's input mode, types input records into the
// console input buffer, and checks the exit status and the mode afterwards.
// Usage: console_driver SCENARIO TVX.EXE [ARGUMENT...]
// It prints one line "driver: ok" or "driver: FAILED ..." and exits 0 or 1.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr DWORD PollMs = 5;
constexpr DWORD SafetyNetMs = 20000;
// Long enough for a wrongly ended wait to show; a correct tvx never ends.
constexpr DWORD StillWaitingMs = 600;

HANDLE conin;

int fail(const char *why, DWORD value = 0) {
  std::printf("driver: FAILED %s (%lu)\r\n", why, value);
  std::fflush(stdout);
  return 1;
}

DWORD inputMode() {
  DWORD mode = 0;
  ::GetConsoleMode(conin, &mode);
  return mode;
}

void write(const INPUT_RECORD &record) {
  DWORD written = 0;
  ::WriteConsoleInputW(conin, &record, 1, &written);
}

INPUT_RECORD key(WORD virtualKey, wchar_t character, bool down) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  r.Event.KeyEvent.uChar.UnicodeChar = character;
  return r;
}

void type(WORD virtualKey, wchar_t character) {
  write(key(virtualKey, character, true));
  write(key(virtualKey, character, false));
}

INPUT_RECORD mouse(DWORD buttons, DWORD flags = 0) {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition = {10, 5};
  r.Event.MouseEvent.dwButtonState = buttons;
  r.Event.MouseEvent.dwEventFlags = flags;
  return r;
}

/// Waits until `ready` holds or tvx ends; false when it ended first.
template <class Ready> bool waitUntil(HANDLE process, Ready ready) {
  for (DWORD waited = 0; waited < SafetyNetMs; waited += PollMs) {
    if (ready())
      return true;
    if (::WaitForSingleObject(process, PollMs) == WAIT_OBJECT_0)
      return ready();
  }
  return false;
}

/// What a scenario types, and when.
struct Scenario {
  const wchar_t *name;
  bool escapeFirst = false; // Escape typed before tvx starts
  bool ctrlC = false;       // Ctrl-C once tvx waits for a button
  DWORD press = 0;          // the button held down once tvx waits, if any
  bool notButtons = false;  // a key, a wheel turn and a move first
  bool mustHold = false;    // tvx must still wait StillWaitingMs later
  bool keyFirst = false;    // a key pressed and let go before the Escape
};

const Scenario Scenarios[] = {
    {L"left", false, false, FROM_LEFT_1ST_BUTTON_PRESSED},
    {L"right", false, false, RIGHTMOST_BUTTON_PRESSED},
    {L"middle", false, false, FROM_LEFT_2ND_BUTTON_PRESSED},
    {L"drop", false, false, FROM_LEFT_1ST_BUTTON_PRESSED, false, true},
    {L"page", false, false, FROM_LEFT_1ST_BUTTON_PRESSED, false, true},
    {L"not-buttons", false, false, FROM_LEFT_1ST_BUTTON_PRESSED, true, true},
    {L"escape-first", true},
    {L"key-then-escape", true, false, 0, false, false, true},
    {L"ctrl-c", false, true},
};

const Scenario *scenarioNamed(const std::wstring &name) {
  for (const Scenario &s : Scenarios)
    if (name == s.name)
      return &s;
  return nullptr;
}

std::wstring quoted(const wchar_t *argument) {
  std::wstring out = L"\"";
  for (const wchar_t *c = argument; *c; ++c) {
    if (*c == L'"')
      out += L'\\';
    out += *c;
  }
  return out + L"\"";
}

/// Starts `command` (a whole command line); `startup` may name the standard
/// handles, which are then inherited. False when it cannot be started.
bool start(std::wstring command, PROCESS_INFORMATION &child, DWORD flags = 0,
           const STARTUPINFOW *handles = nullptr) {
  STARTUPINFOW startup{};
  if (handles)
    startup = *handles;
  startup.cb = sizeof startup;
  return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr,
                          handles != nullptr, flags, nullptr, nullptr, &startup,
                          &child);
}

/// The whole screen of a console as text, one line per row.
std::wstring screenOf(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(out, &info))
    return L"";
  std::wstring text;
  for (SHORT row = 0; row < info.dwSize.Y; ++row) {
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(
        out, line.data(), static_cast<DWORD>(info.dwSize.X), {0, row}, &read);
    line.erase(line.find_last_not_of(L' ') + 1);
    text += line + L"\n";
  }
  return text;
}

/// The bytes of a file, or none.
std::string fileBytes(const wchar_t *path) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  std::string bytes;
  if (file == INVALID_HANDLE_VALUE)
    return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

/// tvx.exe started as the only process on a new console, as Explorer
/// starts it ("alone"), or sharing it with this program, as a shell does
/// ("shared"); `expected` is what it must show before the prompt. With
/// `outputFile` its standard output goes there instead, alone on the
/// console: then no prompt may come, and the file must hold `expected`.
int ownConsole(bool alone, const std::wstring &command,
               const std::wstring &expected, DWORD expectedStatus,
               const wchar_t *outputFile = nullptr) {
  // A console of its own for tvx: made here, then left to tvx alone. The
  // handles opened meanwhile go on working after this program leaves it.
  ::FreeConsole();
  if (!::AllocConsole())
    return fail("no new console (no display?)", ::GetLastError());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
  HANDLE out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE)
    return fail("no console handles", ::GetLastError());
  STARTUPINFOW handles{};
  handles.dwFlags = STARTF_USESTDHANDLES;
  handles.hStdInput = in;
  handles.hStdOutput = out;
  handles.hStdError = out;
  if (outputFile) {
    handles.hStdOutput =
        ::CreateFileW(outputFile, GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handles.hStdOutput == INVALID_HANDLE_VALUE)
      return fail("no output file", ::GetLastError());
  }
  PROCESS_INFORMATION child{};
  if (!start(command, child, CREATE_SUSPENDED, &handles))
    return fail("CreateProcessW", ::GetLastError());
  if (alone)
    ::FreeConsole();
  ::ResumeThread(child.hThread);
  const std::wstring prompt = L"Press any mouse button to close";
  if (outputFile) {
    if (::WaitForSingleObject(child.hProcess, SafetyNetMs) != WAIT_OBJECT_0)
      return fail("tvx waited with its output in a file");
    ::CloseHandle(handles.hStdOutput);
    std::string want;
    for (wchar_t c : expected)
      want += c == L'\n' ? std::string("\r\n") : std::string(1, char(c));
    if (fileBytes(outputFile) != want + "\r\n")
      return fail("the file holds more than the text, or other text");
    if (screenOf(out).find(prompt) != std::wstring::npos)
      return fail("a prompt on the console");
  } else if (!alone) {
    if (::WaitForSingleObject(child.hProcess, SafetyNetMs) != WAIT_OBJECT_0)
      return fail("tvx waited on a shared console");
    if (screenOf(out).find(prompt) != std::wstring::npos)
      return fail("a prompt on a shared console");
  } else {
    if (!waitUntil(child.hProcess, [&] {
          return screenOf(out).find(prompt) != std::wstring::npos;
        }))
      return fail("no prompt on a console of its own");
    if (screenOf(out).find(expected + L"\n\n" + prompt) == std::wstring::npos)
      return fail("not the text, an empty line and the prompt");
    // A key does not end the wait; a button does.
    type('Q', L'q');
    if (::WaitForSingleObject(child.hProcess, StillWaitingMs) == WAIT_OBJECT_0)
      return fail("tvx did not wait for a button");
    INPUT_RECORD press{};
    press.EventType = MOUSE_EVENT;
    press.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
    DWORD written = 0;
    ::WriteConsoleInputW(in, &press, 1, &written);
    if (::WaitForSingleObject(child.hProcess, SafetyNetMs) != WAIT_OBJECT_0)
      return fail("tvx did not end on a button");
  }
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  if (status != expectedStatus)
    return fail("exit status", status);
  std::printf("driver: ok\r\n");
  std::fflush(stdout);
  return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  // console_driver alone|shared EXPECTED STATUS TVX.EXE COMMAND-LINE-TAIL,
  // or alone-into FILE EXPECTED STATUS TVX.EXE COMMAND-LINE-TAIL
  if (argc == 7 && std::wstring(argv[1]) == L"alone-into") {
    std::wstring expected = argv[3];
    for (wchar_t &c : expected)
      if (c == L'|')
        c = L'\n';
    return ownConsole(true, quoted(argv[5]) + L" " + argv[6], expected,
                      static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)),
                      argv[2]);
  }
  if (argc == 6 && (std::wstring(argv[1]) == L"alone" ||
                    std::wstring(argv[1]) == L"shared")) {
    conin = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    std::wstring expected = argv[2];
    for (wchar_t &c : expected)
      if (c == L'|')
        c = L'\n';
    return ownConsole(std::wstring(argv[1]) == L"alone",
                      quoted(argv[4]) + L" " + argv[5], expected,
                      static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
  }
  // console_driver line TVX.EXE COMMAND-LINE-TAIL: the tail as it stands.
  if (argc == 4 && std::wstring(argv[1]) == L"line") {
    // The standard handles go to tvx as they are, redirected or not.
    STARTUPINFOW handles{};
    handles.dwFlags = STARTF_USESTDHANDLES;
    handles.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    handles.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    handles.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!start(quoted(argv[2]) + L" " + argv[3], child, 0, &handles))
      return fail("CreateProcessW", ::GetLastError());
    ::WaitForSingleObject(child.hProcess, SafetyNetMs);
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
  }
  if (argc < 3)
    return fail("usage: console_driver SCENARIO TVX.EXE [ARGUMENT...]");
  const Scenario *scenario = scenarioNamed(argv[1]);
  if (!scenario)
    return fail("no such scenario");
  conin = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
  if (conin == INVALID_HANDLE_VALUE)
    return fail("no console input", ::GetLastError());
  const DWORD before = inputMode();

  if (scenario->keyFirst)
    type('X', L'x');
  if (scenario->escapeFirst)
    type(VK_ESCAPE, 27);

  std::wstring command = quoted(argv[2]);
  for (int i = 3; i < argc; ++i)
    command += L" " + quoted(argv[i]);
  PROCESS_INFORMATION child{};
  if (!start(command, child))
    return fail("CreateProcessW", ::GetLastError());

  // tvx switches mouse input on when it starts its first wait.
  auto mouseOn = [before] {
    DWORD now = inputMode();
    return now != before && (now & ENABLE_MOUSE_INPUT);
  };
  if (scenario->ctrlC || scenario->press != 0) {
    if (!waitUntil(child.hProcess, mouseOn))
      return fail("tvx ended before it waited for a button");
  }
  if (scenario->ctrlC) {
    // The event reaches every process of the console: not this one.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
  if (scenario->notButtons) {
    type('Q', L'q');
    write(mouse(0x00780000, MOUSE_WHEELED));
    write(mouse(FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED));
    write(mouse(0)); // and let go again, still no press record
  }
  // The pause and the page stop must hold, whatever came so far.
  if (scenario->mustHold &&
      ::WaitForSingleObject(child.hProcess, StillWaitingMs) == WAIT_OBJECT_0)
    return fail("tvx did not wait for a button");
  // Held down, so that the fixed pause cannot hide it.
  if (scenario->press != 0)
    write(mouse(scenario->press));
  if (::WaitForSingleObject(child.hProcess, SafetyNetMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(child.hProcess, 99);
    return fail("tvx did not end");
  }
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  // Windows ends a process by Ctrl-C with STATUS_CONTROL_C_EXIT; wine's
  // default handler ends it with 0.
  bool expected =
      status == 0 || (scenario->ctrlC && status == STATUS_CONTROL_C_EXIT);
  if (!expected)
    return fail("exit status", status);
  if (inputMode() != before)
    return fail("input mode not restored", inputMode());
  std::printf("driver: ok\r\n");
  std::fflush(stdout);
  return 0;
}
