// What the process needs before anything else runs.
#pragma once

#include <string>
#include <vector>

namespace tvx {

/// Standard input, output and error that are closed at start are opened on
/// the null device, so that no file tvx opens takes their place. A reader
/// of the output that goes away shows as a failed write, not a killed run.
void prepareProcess();

/// Whether tvx was started on a console of its own, which closes with it
/// (Explorer's, for a double-click or an image dropped on tvx.exe), with
/// its output on that console. Decided once by prepareProcess, before any
/// other process could join the console. Never so outside Windows.
bool consoleOfItsOwn();

/// The command line as `main` should see it: the program name, then the
/// arguments, in UTF-8 where the host hands over wider text.
std::vector<std::string> commandArguments(int argc, const char *const *argv);

} // namespace tvx
