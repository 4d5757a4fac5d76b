// PETSCII to code page 437: the ordered rule table for disk texts.
#pragma once

#include <cstdint>
#include <optional>

namespace tvx {

/// The shifted space with which the disk fills out names. No rule gives it
/// and it has no rule, so it reads the same before and after translation.
inline constexpr std::uint8_t ShiftedSpace = 0xA0;

/// The code page 437 character for one PETSCII byte, or none.
std::optional<std::uint8_t> translatePetscii(std::uint8_t byte);

} // namespace tvx
