// The texts that stand outside a listing: the usage text and the failure.
#pragma once

namespace tvx {

class ConsoleOutput;

/// The two lines of the usage text; the first names the version.
void printUsage(ConsoleOutput &out);

/// "File not found" on a line of its own, after whatever came before.
void printNotFound(ConsoleOutput &out);

} // namespace tvx
