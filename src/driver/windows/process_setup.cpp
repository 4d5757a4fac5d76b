// The wide command line, in UTF-8.
#include "driver/process_setup.h"

#include "base/windows/console_handle.h"
#include "base/windows/utf16.h"
#include "driver/command_line_words.h"

namespace tvx {
namespace {

bool ownConsole = false;

} // namespace

void prepareProcess() {
  // No dialog box for a drive without a disk: a missing image just fails.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A shell (cmd, PowerShell) shares its console; Explorer's is tvx's alone.
  DWORD processes[2];
  ownConsole = ::GetConsoleProcessList(processes, 2) == 1 &&
               isConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
}

bool consoleOfItsOwn() { return ownConsole; }

std::vector<std::string> commandArguments(int, const char *const *) {
  // The narrow arguments are in the ANSI code page; the wide command line
  // has every character of the names as typed or dropped.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const auto *line = reinterpret_cast<const char16_t *>(::GetCommandLineW());
  std::vector<std::string> arguments;
  for (const std::u16string &word : splitCommandLine(line))
    arguments.push_back(toUtf8(std::wstring_view(
        reinterpret_cast<const wchar_t *>(word.data()), word.size())));
  return arguments;
}

} // namespace tvx
