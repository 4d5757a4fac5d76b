// Layout and encoding of console text.
#include "console/console_output.h"

#include "console/cp437.h"

#include <cstdint>

namespace tvx {
namespace {

constexpr std::string_view LineEnd = "\r\n";
// Delivered once this much waits: a listing of any size needs no more.
constexpr std::size_t OutputBufferLimit = 16384;
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char DeleteByte = 0x7F;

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
    length = 2, cp = lead & 0x1Fu, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0Fu, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (byte(i) & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return length;
}

/// How many bytes of host text make its next character: a valid UTF-8
/// sequence that is no control character, or else one byte drawn as a
/// glyph (`drawn` says which). A C1 control is drawn as its bytes.
std::size_t hostUnit(std::string_view text, bool &drawn) {
  char32_t cp = 0;
  std::size_t length = utf8Sequence(text, cp);
  drawn = length == 0 || isControl(cp);
  return drawn ? 1 : length;
}

} // namespace

ConsoleOutput::ConsoleOutput() { buffer_.reserve(OutputBufferLimit + 256); }

void ConsoleOutput::startPiece(std::size_t columns) {
  if (column_ > 0 && column_ + columns > ConsoleWidth) {
    buffer_.append(LineEnd);
    column_ = 0;
  }
}

void ConsoleOutput::endPiece(std::size_t columns) {
  column_ = (column_ + columns) % ConsoleWidth;
  if (buffer_.size() >= OutputBufferLimit)
    flush();
}

void ConsoleOutput::writePiece(std::string_view cp437) {
  startPiece(cp437.size());
  for (char c : cp437) {
    auto byte = static_cast<unsigned char>(c);
    // Printable ASCII is its own glyph and its own UTF-8.
    if (byte >= FirstPrintable && byte < DeleteByte)
      buffer_.push_back(c);
    else
      buffer_.append(cp437Utf8(byte));
  }
  endPiece(cp437.size());
}

void ConsoleOutput::writeHostPiece(std::string_view hostText) {
  // The columns first: a piece is laid out whole.
  std::size_t columns = 0;
  bool drawn = false;
  for (std::string_view rest = hostText; !rest.empty(); ++columns)
    rest.remove_prefix(hostUnit(rest, drawn));
  startPiece(columns);
  while (!hostText.empty()) {
    std::size_t length = hostUnit(hostText, drawn);
    if (drawn)
      buffer_.append(cp437Utf8(static_cast<std::uint8_t>(hostText.front())));
    else
      buffer_.append(hostText.substr(0, length));
    hostText.remove_prefix(length);
  }
  endPiece(columns);
}

void ConsoleOutput::lineEnd() {
  buffer_.append(LineEnd);
  column_ = 0;
}

void ConsoleOutput::flush() {
  if (buffer_.empty())
    return;
  try {
    deliver(buffer_);
  } catch (...) {
    // Dropped, so the failure message is not preceded by a second attempt.
    buffer_.clear();
    throw;
  }
  buffer_.clear();
}

} // namespace tvx
