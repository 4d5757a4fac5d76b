// Writing control sequences to the terminal.
#include "console/posix/terminal_sequences.h"

#include "base/posix/system_calls.h"

namespace tvx {

bool writeToTerminal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = sys::retryInterrupted(
        [&] { return sys::write(fd, bytes.data(), bytes.size()); });
    // Zero counts as failure too: with nothing consumed, the loop might never end.
    if (n <= 0)
      return false;
    // After a short write, say 10 of 16 bytes, the next pass sends the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

} // namespace tvx
