// Drives tvx.exe on the console it shares with this program: waits until
// tvx has switched the console's input mode, types input records into the
// console input buffer, and checks the exit status and the mode afterwards.
// Usage: console_driver SCENARIO TVX.EXE [ARGUMENT...]
// It prints one line "driver: ok" or "driver: FAILED ..." and exits 0 or 1.
#include <cstdio>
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
};

const Scenario Scenarios[] = {
    {L"left", false, false, FROM_LEFT_1ST_BUTTON_PRESSED},
    {L"right", false, false, RIGHTMOST_BUTTON_PRESSED},
    {L"middle", false, false, FROM_LEFT_2ND_BUTTON_PRESSED},
    {L"drop", false, false, FROM_LEFT_1ST_BUTTON_PRESSED, false, true},
    {L"page", false, false, FROM_LEFT_1ST_BUTTON_PRESSED, false, true},
    {L"not-buttons", false, false, FROM_LEFT_1ST_BUTTON_PRESSED, true, true},
    {L"escape-first", true},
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

} // namespace

int wmain(int argc, wchar_t **argv) {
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

  if (scenario->escapeFirst)
    type(VK_ESCAPE, 27);

  std::wstring command = quoted(argv[2]);
  for (int i = 3; i < argc; ++i)
    command += L" " + quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &child))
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
