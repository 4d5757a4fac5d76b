// The bytes that files and zip records start with, in one place for the
// shape test and the zip reader alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace tvx {

inline constexpr std::uint8_t GzipSignature[] = {0x1F, 0x8B};
inline constexpr std::uint8_t G64Signature[] = {'G', 'C', 'R', '-',
                                                '1', '5', '4', '1'};
inline constexpr std::uint8_t X64Signature[] = {0x43, 0x15, 0x41, 0x64};

// A zip archive starts with its first member's local header, or with the
// end record when it is empty.
inline constexpr std::uint8_t ZipLocalSignature[] = {'P', 'K', 3, 4};
inline constexpr std::uint8_t ZipEntrySignature[] = {'P', 'K', 1, 2};
inline constexpr std::uint8_t ZipEndSignature[] = {'P', 'K', 5, 6};

/// Whether `bytes` start with `signature`; never where they are shorter.
constexpr bool startsWith(std::span<const std::uint8_t> bytes,
                          std::span<const std::uint8_t> signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin());
}

} // namespace tvx
