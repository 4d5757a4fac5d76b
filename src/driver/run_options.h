// The command line: reading it into one text and analysing it into options.
#pragma once

#include <string>
#include <string_view>

namespace tvx {

class ConsoleOutput;

/// The command text in two spellings: upper-cased as the rules read it, and
/// as typed, for finding the file on a file system that tells case apart.
struct CommandText {
  std::string text;
  std::string asTyped;
};

struct RunOptions {
  std::string imageName; // completed and upper case
  std::string typedName; // the same name as typed (".D64" counts as typed)
  bool helpRequested = false;
  bool pagingEnabled = true; // false when "/C" occurs anywhere
};

/// The arguments after the program name joined with single blanks, leading
/// blanks skipped, cut at the first CR or NUL, a-z upper-cased.
CommandText readCommandText(int argc, const char *const *argv);

/// Analyses a command text. Opens nothing and prints nothing.
RunOptions parseCommandLine(const CommandText &command);

void printUsage(ConsoleOutput &out);

} // namespace tvx
