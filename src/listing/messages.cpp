// The usage text and the failure message.
#include "listing/messages.h"

#include "base/version.h"
#include "console/console_output.h"
#include "listing/texts.h"

#include <string>

namespace tvx {

// Prints the usage and failure texts, each closed by a line end.
void printUsage(ConsoleOutput &out) {
  out.writePiece(std::string(texts::UsageTitle) + Version);
  out.lineEnd();
  out.writePiece(texts::UsageLine);
  out.lineEnd();
}

void printNotFound(ConsoleOutput &out) {
  // Ends a line left half written; at column 0 this would only add an empty one.
  if (out.column() != 0)
    out.lineEnd();
  out.writePiece(texts::NotFound);
  out.lineEnd();
}

} // namespace tvx
