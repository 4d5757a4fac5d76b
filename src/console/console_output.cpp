// Layout and encoding of console text.
#include "console/console_output.h"

#include "console/cp437.h"

#include <cstdint>

namespace tvx {
namespace {

constexpr std::string_view LineEnd = "\r\n";

bool isControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

/// Length of the valid UTF-8 sequence at the start of `s`, with its code
/// point, or 0 when `s` does not start with one (overlong forms, surrogates
/// and values above U+10FFFF are not valid).
std::size_t utf8Sequence(std::string_view s, char32_t &cp) {
  auto byte = [&s](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return length;
}

} // namespace

void ConsoleOutput::piece(std::string_view utf8, std::size_t columns) {
  if (column_ > 0 && column_ + columns > ConsoleWidth) {
    emit(LineEnd);
    column_ = 0;
  }
  emit(utf8);
  column_ = (column_ + columns) % ConsoleWidth;
}

void ConsoleOutput::writePiece(std::string_view cp437) {
  scratch_.clear();
  std::size_t i = 0;
  while (i < cp437.size()) {
    // Printable ASCII is its own glyph and its own UTF-8: copy runs of it.
    std::size_t run = i;
    while (run < cp437.size() && cp437[run] >= 0x20 && cp437[run] < 0x7F)
      ++run;
    scratch_.append(cp437.substr(i, run - i));
    if (run < cp437.size())
      appendUtf8(scratch_, cp437Glyph(static_cast<std::uint8_t>(cp437[run++])));
    i = run;
  }
  piece(scratch_, cp437.size());
}

void ConsoleOutput::writeHostPiece(std::string_view hostText) {
  scratch_.clear();
  std::size_t columns = 0;
  while (!hostText.empty()) {
    char32_t cp = 0;
    std::size_t length = utf8Sequence(hostText, cp);
    if (length == 0 || isControl(cp)) {
      // Drawn byte by byte, so a C1 control shows as its two glyphs.
      std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < bytes; ++i, ++columns)
        appendUtf8(scratch_,
                   cp437Glyph(static_cast<std::uint8_t>(hostText[i])));
      hostText.remove_prefix(bytes);
      continue;
    }
    scratch_.append(hostText.substr(0, length));
    ++columns;
    hostText.remove_prefix(length);
  }
  piece(scratch_, columns);
}

void ConsoleOutput::lineEnd() {
  emit(LineEnd);
  column_ = 0;
}

} // namespace tvx
