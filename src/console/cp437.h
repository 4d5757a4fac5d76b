// The glyphs of code page 437 as Unicode, for a UTF-8 terminal.
#pragma once

#include <cstdint>
#include <string_view>

namespace tvx {

/// The Unicode code point of the glyph that code page 437 draws for `byte`.
/// Bytes below 0x20 and 0x7F map to their pictures (0x03 is U+2665), never
/// to control characters.
char32_t cp437Glyph(std::uint8_t byte);

/// The UTF-8 bytes of that glyph, from a table made at compile time.
std::string_view cp437Utf8(std::uint8_t byte);

} // namespace tvx
