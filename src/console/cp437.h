// The glyphs of code page 437 as Unicode, for a UTF-8 terminal.
#pragma once

#include <cstdint>
#include <string>

namespace tvx {

/// The Unicode code point of the glyph that code page 437 draws for `byte`.
/// Bytes below 0x20 and 0x7F map to their pictures (0x03 is U+2665), never
/// to control characters.
char32_t cp437Glyph(std::uint8_t byte);

/// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string &out, char32_t codePoint);

} // namespace tvx
