// Little-endian fields, as the G64, T64, gzip and zip formats store them.
#pragma once

#include <cstdint>
#include <span>

namespace tvx {

/// The 16-bit value of `at[0]` and `at[1]`.
inline std::uint16_t little16(std::span<const std::uint8_t> at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

/// The 32-bit value of `at[0]` to `at[3]`.
inline std::uint32_t little32(std::span<const std::uint8_t> at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 |
         std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

/// The 64-bit value of `at[0]` to `at[7]`.
inline std::uint64_t little64(std::span<const std::uint8_t> at) {
  return std::uint64_t{little32(at)} | std::uint64_t{little32(at.subspan(4))}
                                           << 32;
}

} // namespace tvx
