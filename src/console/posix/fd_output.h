// Console output to a file descriptor.
#pragma once

#include "console/console_output.h"

namespace tvx {

/// Delivers the output to a file descriptor.
class FdConsoleOutput final : public ConsoleOutput {
public:
  explicit FdConsoleOutput(int fd) : fd_(fd) {}

private:
  void deliver(std::string_view utf8) override;
  int fd_;
};

} // namespace tvx
