// The wide command line, in UTF-8.
#include "driver/process_setup.h"

#include "base/windows/utf16.h"

#include <shellapi.h>

namespace tvx {

void prepareProcess() {
  // No dialog box for a drive without a disk: a missing image just fails.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> commandArguments(int argc, const char *const *argv) {
  int count = 0;
  LPWSTR *wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i)
    arguments.push_back(toUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

} // namespace tvx
