// The program's fixed texts as the tests expect them, and the filler that
// keeps a listing with redirected input going.
#pragma once

#include "base/version.h"
#include "listing/texts.h"

#include <string>

namespace tvx::test {

inline const std::string UsageText = std::string(texts::UsageTitle) + Version +
                                     "\r\n" + std::string(texts::UsageLine) +
                                     "\r\n";
inline const std::string NotFoundText = std::string(texts::NotFound) + "\r\n";

/// Redirected standard input gives one byte per directory sector; this many
/// keys that are not Escape outlast any directory the tests build.
inline const std::string KeyFiller(64, 'x');

} // namespace tvx::test
