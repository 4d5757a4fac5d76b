// The run sequence and its exits.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace tvx {

class ConsoleOutput;

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;

/// The one place the failure is reported: the failure message on a line of
/// its own after whatever was printed before; returns ExitFailure. Nothing
/// it does can fail in turn.
int reportFailure(ConsoleOutput &out);

/// Runs `body` and returns its status; where it throws (RunFailure, or
/// anything else: an allocation failure included), reports the failure.
/// A name that finds no file, a file with no image in it, are not thrown
/// but returned: the first throw of a run costs far more than a listing.
int withFailurePath(ConsoleOutput &out, const std::function<int()> &body);

/// The whole program over its arguments, the program name first; the
/// result is the exit status.
int runProgram(std::span<const std::string> arguments);

} // namespace tvx
