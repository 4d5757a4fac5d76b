// Signatures: the bytes that a file or a record starts with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace tvx {

/// Whether `bytes` start with `signature`; never where they are shorter.
constexpr bool startsWith(std::span<const std::uint8_t> bytes,
                          std::span<const std::uint8_t> signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin());
}

} // namespace tvx
