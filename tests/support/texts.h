// The program's fixed texts as the tests expect them, and the filler that
// keeps a listing with redirected input going.
#pragma once

#include <string>

namespace tvx::test {

inline const std::string UsageText = "Tavlex Image directory viewer V1.4\r\n"
                                     "Usage: tvx <imagename> <switch>\r\n";
inline const std::string NotFoundText = "File not found\r\n";

/// Redirected standard input gives one byte per directory sector; this many
/// keys that are not Escape outlast any directory the tests build.
inline const std::string KeyFiller(64, 'x');

} // namespace tvx::test
