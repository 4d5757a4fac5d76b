// The names the fallback tries, worked out a second way from the rules as
// they are written down: what the tests compare the program's order with.
#pragma once

#include "driver/run_options.h"

#include <functional>
#include <string_view>

namespace tvx::test {

/// A name to try: views of buffers that the next name to try reuses.
struct NameCandidate {
  std::string_view imageName; // the rules' spelling
  std::string_view typedName; // as typed
  bool pagingEnabled = true;
};

/// The names to try, longest first, when the rules' name finds no file:
/// each leading part of the text that ends before a blank or at the end,
/// as it stands when it ends in `suffix`, then with `suffix` appended, each
/// with the paging that goes with it: a "/C" inside the part is path, any
/// other turns paging off. Parts longer than MaxNameLength are passed over.
/// `tryName` returns true to stop at the name it was given.
bool forEachFallbackName(
    const CommandText &command, std::string_view suffix,
    const std::function<bool(const NameCandidate &)> &tryName);

/// The parts, as they stand, where they end in ".GZ" (games.d64.gz).
bool forEachGzipName(const CommandText &command,
                     const std::function<bool(const NameCandidate &)> &tryName);

} // namespace tvx::test
