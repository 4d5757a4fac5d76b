// Every fixed text that tvx shows, named once: the code that prints them and
// the tests that expect them use these.
#pragma once

#include <string_view>

namespace tvx::texts {

/// The usage text: the first line ends in the version.
inline constexpr std::string_view UsageTitle =
    "Tavlex Image directory viewer V";
inline constexpr std::string_view UsageLine = "Usage: tvx <imagename> <switch>";

/// The one message of the failure path, whatever failed.
inline constexpr std::string_view NotFound = "File not found";

/// Before the image's name, on the first line of a listing.
inline constexpr std::string_view DiskImage = "Disk image ";
/// After the count, on the last line of a listing.
inline constexpr std::string_view BlocksFree = " BLOCKS FREE";

/// A page stop, written without a line end.
inline constexpr std::string_view More = "-- More --";
inline constexpr std::string_view ClosingPrompt =
    "Press any mouse button to close";

} // namespace tvx::texts
