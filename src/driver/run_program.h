// The run sequence and its exits.
#pragma once

#include <functional>

namespace tvx {

class ConsoleOutput;

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;

/// The one failure path: runs `body` and returns its status, or, when it
/// throws (RunFailure, or anything else: an allocation failure included),
/// prints "File not found" on a line of its own after whatever was printed
/// before, and returns ExitFailure.
int withFailurePath(ConsoleOutput &out, const std::function<int()> &body);

/// The whole program; the result is the exit status.
int runProgram(int argc, const char *const *argv);

} // namespace tvx
