// Console output to a file descriptor.
#pragma once

#include "console/console_output.h"

namespace tvx {

/// Delivers the output to a file descriptor. A terminal that has hung up
/// takes nothing more, and that is no failure: nobody is there to read it.
class FdConsoleOutput final : public ConsoleOutput {
public:
  explicit FdConsoleOutput(int fd);

private:
  void deliver(std::string_view utf8) override;
  /// Whether a failed write met a terminal that has hung up.
  bool hungUp() const;

  int fd_;
  bool terminal_;
  bool gone_ = false;
};

} // namespace tvx
