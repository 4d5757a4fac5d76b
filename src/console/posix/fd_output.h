// Console output to a file descriptor.
#pragma once

#include "console/console_output.h"

#include <string>

namespace tvx {

/// Buffers the output for a file descriptor and writes it out on flush or
/// when the buffer fills.
class FdConsoleOutput final : public ConsoleOutput {
public:
  explicit FdConsoleOutput(int fd) : fd_(fd) {}
  void flush() override;

private:
  void emit(std::string_view utf8) override;
  int fd_;
  std::string buffer_;
};

} // namespace tvx
