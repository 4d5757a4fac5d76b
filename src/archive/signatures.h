// The bytes that archives and their records start with, in one place for
// the kind test and the archive readers alike.
#pragma once

#include "base/starts_with.h"

#include <cstddef>
#include <cstdint>

namespace tvx {

inline constexpr std::uint8_t GzipSignature[] = {0x1F, 0x8B};

// A zip archive starts with its first member's local header, or with the
// end record when it is empty.
inline constexpr std::uint8_t ZipLocalSignature[] = {'P', 'K', 3, 4};
inline constexpr std::uint8_t ZipEntrySignature[] = {'P', 'K', 1, 2};
inline constexpr std::uint8_t ZipEndSignature[] = {'P', 'K', 5, 6};
inline constexpr std::uint8_t Zip64LocatorSignature[] = {'P', 'K', 6, 7};
inline constexpr std::uint8_t Zip64EndSignature[] = {'P', 'K', 6, 6};
inline constexpr std::size_t ZipEntrySignatureLength = sizeof ZipEntrySignature;

} // namespace tvx
