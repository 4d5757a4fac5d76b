// Writes to the standard output handle, as UTF-16 on a console.
#include "console/windows/handle_output.h"

#include "base/run_failure.h"
#include "base/windows/console_handle.h"
#include "base/windows/utf16.h"
#include "console/console_session.h"

namespace tvx {
namespace {

/// Hands `text` to `write` until all of it is taken.
template <class Text, class Write>
bool writeAll(const Text &text, Write write) {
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

} // namespace

HandleConsoleOutput::HandleConsoleOutput()
    : handle_(::GetStdHandle(STD_OUTPUT_HANDLE)), console_(isConsole(handle_)) {
}

void HandleConsoleOutput::deliver(std::string_view utf8) {
  // Pieces arrive whole, so the bytes never end inside a character.
  bool written =
      console_
          ? writeAll(toUtf16(utf8),
                     [this](const wchar_t *at, DWORD n, DWORD *wrote) {
                       return ::WriteConsoleW(handle_, at, n, wrote, nullptr);
                     })
          : writeAll(utf8, [this](const char *at, DWORD n, DWORD *wrote) {
              return ::WriteFile(handle_, at, n, wrote, nullptr);
            });
  if (!written)
    throw RunFailure("write to standard output failed");
}

std::unique_ptr<ConsoleOutput> openStandardOutput() {
  return std::make_unique<HandleConsoleOutput>();
}

} // namespace tvx
