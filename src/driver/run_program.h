// The run sequence and its exits.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace tvx {

class ConsoleOutput;

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;

/// The one failure path: runs `body` and returns its status, or, when it
/// throws (RunFailure, or anything else: an allocation failure included),
/// prints the failure message on a line of its own after whatever was printed
/// before, and returns ExitFailure.
int withFailurePath(ConsoleOutput &out, const std::function<int()> &body);

/// The whole program over its arguments, the program name first; the
/// result is the exit status.
int runProgram(std::span<const std::string> arguments);

} // namespace tvx
