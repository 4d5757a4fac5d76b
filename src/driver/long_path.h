// Windows paths longer than the old limit of 260 characters, in the form
// that the file API takes whatever the machine's long-path setting says.
#pragma once

#include <string>
#include <string_view>

namespace tvx {

/// The old limit of a path, its terminating zero included.
inline constexpr std::size_t OldPathLimit = 260;

/// A full path (as GetFullPathNameW gives it: absolute, with backslashes)
/// in its extended form where it is too long for the old limit: "C:\..."
/// as "\\?\C:\...", a share "\\server\share\..." as "\\?\UNC\server\...".
/// Shorter paths, paths already in a "\\?\" or "\\.\" form, and anything
/// else stay as they are.
std::u16string extendedLengthPath(std::u16string_view fullPath);

} // namespace tvx
