// The run sequence and its exits.
#pragma once

#include "driver/run_options.h"
#include "image/directory.h"

#include <functional>

namespace tvx {

class ConsoleOutput;
class DiskImage;
class KeySource;
class PointerWait;

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;

/// How a listing ends is how its directory walk ended.
using ListingEnd = WalkEnd;

/// Header phase, directory walk and closing sequence over an open image.
/// Failures propagate as RunFailure.
ListingEnd runListing(DiskImage &image, const RunOptions &options,
                      ConsoleOutput &out, KeySource &keys,
                      PointerWait &pointer);

/// The one failure path: runs `body` and returns its status, or, when it
/// throws RunFailure, prints "File not found" on a line of its own after
/// whatever was printed before, and returns ExitFailure.
int withFailurePath(ConsoleOutput &out, const std::function<int()> &body);

/// The whole program; the result is the exit status.
int runProgram(int argc, const char *const *argv);

} // namespace tvx
