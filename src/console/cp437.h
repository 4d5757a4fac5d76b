// The glyphs of code page 437 as Unicode, for a UTF-8 terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tvx {

/// The Unicode code point of the glyph that code page 437 draws for `byte`.
/// Bytes below 0x20 and 0x7F map to their pictures (0x03 is U+2665), never
/// to control characters.
char32_t cp437Glyph(std::uint8_t byte);

/// Every glyph lies in the Basic Multilingual Plane.
inline constexpr std::size_t MaxGlyphBytes = 3;

/// The UTF-8 bytes of a glyph, padded to MaxGlyphBytes, and how many count.
struct Utf8Glyph {
  char bytes[MaxGlyphBytes];
  std::uint8_t length;
};

/// Every byte's glyph in UTF-8, printable ASCII included (as itself).
extern const std::array<Utf8Glyph, 256> Cp437Utf8Table;

/// The UTF-8 bytes of that glyph.
inline std::string_view cp437Utf8(std::uint8_t byte) {
  const Utf8Glyph &glyph = Cp437Utf8Table[byte];
  return {glyph.bytes, glyph.length};
}

} // namespace tvx
