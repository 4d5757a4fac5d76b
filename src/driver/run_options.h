// The command line: reading it into one text and analysing it into options.
#pragma once

#include "kinds/kind.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

/// The command text in its two spellings: upper-cased as the rules read it,
/// and as typed, for finding the file on a file system that tells case
/// apart. Every name taken from it comes in the same two spellings.
struct CommandText {
  std::string rulesText;
  std::string typedText;
  /// Where the last "/C" of the text starts, or npos: found once, as every
  /// name's paging depends on it.
  std::size_t lastSwitch = std::string::npos;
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

/// The endings the rules complete a name with, in the order they are
/// tried: a D64's first, then those of every other kind tvx opens.
inline constexpr auto &ImageSuffixes = KindEndings;

/// Analyses a command text by the cutting rules, completing the name with
/// `suffix` (".D64" unless another kind's is tried). Opens nothing and
/// prints nothing. Paging is as it will be if the rules' name opens.
RunOptions parseCommandLine(const CommandText &command,
                            std::string_view suffix = ImageSuffixes[0]);

/// A name to try, by what it is made of: the first `length` characters of
/// the command text (in either spelling) and `suffix` after them, so that
/// every name of a long text costs no copy of it.
struct NameShape {
  std::size_t length = 0;
  std::string_view suffix; // empty: the part as it stands
  bool pagingEnabled = true;
  friend bool operator==(const NameShape &, const NameShape &) = default;
};

/// Every name the command text is looked for by, in the order tried: for
/// each kind's ending the rules' name and then the fallback names; then
/// the parts that end in ".GZ" as they stand; last of all the same rounds
/// with ".GZ" after every name they try (".D64.GZ" to ".D82.GZ" after an
/// ending appended, the typed ending included: GAMES.D64.GZ), then with
/// ".TAR", ".TGZ" and ".TAR.GZ". The first is the rules' name with ".D64".
/// Each is made as it is tried, and none after `tryName` says true: a name
/// found early costs none of the rest. Whether one was.
///
/// Where `mayBe` is given, it says whether any name made of the first
/// `length` characters and `added` more may be there at all; the names it
/// rules out are not offered to `tryName`, and it is asked once for each
/// such pair, however many endings of that length there are.
bool forEachNameToTry(const CommandText &command,
                      const std::function<bool(const NameShape &)> &tryName,
                      const std::function<bool(std::size_t length,
                                               std::size_t added)> &mayBe = {});
/// All of them.
std::vector<NameShape> namesToTry(const CommandText &command);

} // namespace tvx
