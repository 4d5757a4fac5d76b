// PETSCII to code page 437: the ordered rule table for disk texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tvx {

/// The shifted space with which the disk fills out names. It has no rule,
/// so translation gives nothing for it: it vanishes from a text unless the
/// text's own rule shows it as a blank.
inline constexpr std::uint8_t ShiftedSpace = 0xA0;

/// One byte's result: the rules folded into a table at compile time.
struct PetsciiRule {
  bool present = false;
  std::uint8_t value = 0;
};
extern const std::array<PetsciiRule, 256> PetsciiTable;

/// The code page 437 character for one PETSCII byte, or none.
inline std::optional<std::uint8_t> translatePetscii(std::uint8_t byte) {
  const PetsciiRule &rule = PetsciiTable[byte];
  if (!rule.present)
    return std::nullopt;
  return rule.value;
}

} // namespace tvx
