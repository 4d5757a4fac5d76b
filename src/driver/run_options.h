// The command line: reading it into one text and analysing it into options.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tvx {

/// The command text in its two spellings: upper-cased as the rules read it,
/// and as typed, for finding the file on a file system that tells case
/// apart. Every name taken from it comes in the same two spellings.
struct CommandText {
  std::string rulesText;
  std::string typedText;
};

struct RunOptions {
  std::string imageName; // the rules' spelling: completed and upper case
  std::string typedName; // the same name as typed (".D64" counts as typed)
  bool helpRequested = false;
  bool pagingEnabled = true; // false when "/C" is a switch
};

/// Names longer than this are no file's name on any host tvx runs on; they
/// fail at once instead of costing lookups.
inline constexpr std::size_t MaxNameLength = 4096;

/// The arguments after the program name joined with single blanks, leading
/// blanks skipped, cut at the first CR or NUL; the rules' spelling has a-z
/// upper-cased.
CommandText readCommandText(std::span<const std::string> arguments);

/// Analyses a command text by the cutting rules. Opens nothing and prints
/// nothing. Paging is as it will be if the rules' name opens.
RunOptions parseCommandLine(const CommandText &command);

/// The names to try, longest first, when the rules' name finds no file:
/// each leading part of the text that ends before a blank or at the end,
/// as it stands when it ends in ".D64", then with ".D64" appended, each with
/// the paging that goes with it: a "/C" inside the part is path, any other
/// turns paging off. Parts longer than MaxNameLength are passed over.
/// `tryName` returns true to stop at the name it was given.
bool forEachFallbackName(
    const CommandText &command,
    const std::function<bool(const RunOptions &)> &tryName);

} // namespace tvx
