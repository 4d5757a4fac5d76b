// The rules are listed in their order and folded into a 256-entry table at
// compile time, so the first matching rule decides every overlap.
#include "image/petscii.h"

#include <array>
#include <initializer_list>

namespace tvx {
namespace {

// Builds the table in which translatePetscii looks up bytes. Three groups of rules claim bytes in
// turn: the graphics, the range passed through unchanged, then the shifted letters. A claimed byte
// keeps its first value, so reordering the groups changes results. A byte that no rule claims
// stays absent and translates to nothing.
struct Rule {
  std::initializer_list<std::uint8_t> bytes;
  std::uint8_t result;
};

// Commodore graphics that have a code page 437 look-alike, in rule order.
constexpr Rule GraphicRules[] = {
    {{0xC0}, 0xC4},                   // ─
    {{0x5E}, 0x18},                   // ↑
    {{0xD3}, 0x03},                   // ♥
    {{0xB0, 0xD5, 0xF0}, 0xDA},       // ┌
    {{0xAE, 0xC9, 0xEE}, 0xBF},       // ┐
    {{0xC2}, 0xB3},                   // │
    {{0xAD, 0xCA, 0xED}, 0xC0},       // └
    {{0xBD, 0xCB, 0xFD}, 0xD9},       // ┘
    {{0x5F}, 0x1B},                   // ←
    {{0xA2}, 0xDC},                   // ▄
    {{0xB9}, 0xDC},                   // ▄
    {{0xAF}, 0xDC},                   // ▄
    {{0xA4, 0xC3, 0xC4, 0xC6}, 0xC4}, // ─
    {{0x14}, 0x08},                   // ◘
    {{0xEB}, 0xC3},                   // ├
    {{0xF3}, 0xB4},                   // ┤
};

constexpr std::uint8_t FirstPassedThrough = 0x20;
constexpr std::uint8_t LastPassedThrough = 0x7F;
constexpr std::uint8_t FirstShiftedLetter = 0xC1;
constexpr std::uint8_t LastShiftedLetter = 0xDA;
constexpr std::uint8_t ShiftedLetterOffset = 128;

constexpr std::array<PetsciiRule, 256> buildTable() {
  std::array<PetsciiRule, 256> table{};
  auto claim = [&table](unsigned byte, unsigned value) {
    if (!table[byte].present)
      table[byte] = {true, static_cast<std::uint8_t>(value)};
  };
  // The graphics must go first: 0x5E becomes 0x18 here, and the pass-through loop then leaves it
  // alone. Likewise 0xC4 stays 0xC4 instead of becoming 0x44.
  for (const Rule &rule : GraphicRules)
    for (std::uint8_t byte : rule.bytes)
      claim(byte, rule.result);
  for (unsigned b = FirstPassedThrough; b <= LastPassedThrough; ++b)
    claim(b, b);
  // 0xC1 less 128 gives 0x41, the letter A; 0xC2 to 0xC4, among others, are already taken by
  // graphics.
  for (unsigned b = FirstShiftedLetter; b <= LastShiftedLetter; ++b)
    claim(b, b - ShiftedLetterOffset);
  return table;
}

constexpr std::array<PetsciiRule, 256> Table = buildTable();

static_assert(!Table[ShiftedSpace].present);
static_assert(Table[0x5F].value == 0x1B && Table[0xC4].value == 0xC4);

} // namespace

// Filled at compile time, so even the initializers of other files' globals can read it.
constinit const std::array<PetsciiRule, 256> PetsciiTable = Table;

} // namespace tvx
