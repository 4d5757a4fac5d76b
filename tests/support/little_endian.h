// Writing the little-endian fields that the image readers take apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx::test {

/// Appends the low two bytes of `value`, lowest first.
inline void put16(std::vector<std::uint8_t> &out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

/// Appends the four bytes of `value`, lowest first.
inline void put32(std::vector<std::uint8_t> &out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

/// Overwrites the four bytes from `at` with `value`, lowest first.
inline void set32(std::vector<std::uint8_t> &out, std::size_t at,
                  std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    out.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace tvx::test
