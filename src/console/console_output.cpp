// Layout and encoding of console text.
#include "console/console_output.h"

#include "console/cp437.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tvx {
namespace {

constexpr std::string_view LineEnd = "\r\n";
// Delivered when full: a screenful many times over, in one write.
constexpr std::size_t OutputBufferSize = 16384;

bool isPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

/// Whether all eight bytes of `word` are printable ASCII, 0x20 to 0x7E, by
/// the classic byte-wise tests: no byte below 0x20, and none above 0x7E.
constexpr bool allPrintableAscii(std::uint64_t word) {
  constexpr std::uint64_t Ones = 0x0101010101010101;
  constexpr std::uint64_t TopBits = Ones * 0x80;
  std::uint64_t below = (word - Ones * 0x20) & ~word & TopBits;
  std::uint64_t above = ((word + Ones * (0x7F - 0x7E)) | word) & TopBits;
  return (below | above) == 0;
}

static_assert(allPrintableAscii(0x2020202020202020) &&
              allPrintableAscii(0x7E7E7E7E7E7E7E7E) &&
              !allPrintableAscii(0x2020201F20202020) &&
              !allPrintableAscii(0x7F20202020202020) &&
              !allPrintableAscii(0x20202020202020FF));

constexpr std::size_t WordBytes = sizeof(std::uint64_t);

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

/// Unicode's format characters (general category Cf, as of Unicode 15):
/// bidirectional controls, zero-width characters, U+FEFF and the rest,
/// and the line and paragraph separators (Zl, Zp), all of which change how
/// a terminal lays text out without being seen.
struct CodeRange {
  char32_t first, last;
};
constexpr CodeRange FormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool isFormatCharacter(char32_t cp) {
  // None below the first: most text never reaches the table.
  if (cp < FormatCharacters[0].first)
    return false;
  return std::any_of(std::begin(FormatCharacters), std::end(FormatCharacters),
                     [cp](const CodeRange &range) {
                       return cp >= range.first && cp <= range.last;
                     });
}

/// What stands for a format character: U+FFFD, one column.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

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

/// How many bytes at the start of `text` are printable ASCII: each its own
/// column and its own UTF-8, as most names are throughout.
std::size_t printableAsciiRun(std::string_view text) {
  std::size_t run = 0;
  while (run + WordBytes <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + run, WordBytes);
    if (!allPrintableAscii(word))
      break;
    run += WordBytes;
  }
  while (run < text.size() && isPrintableAscii(text[run]))
    ++run;
  return run;
}

/// How a unit of host text is shown.
enum class HostUnit {
  AsItIs,   // valid UTF-8 of a character that is seen
  Drawn,    // one byte as its code page 437 glyph
  Replaced, // a format character, as U+FFFD
};

/// How many bytes of host text make its next character: a valid UTF-8
/// sequence, or else one byte drawn as a glyph; `shown` says how it is
/// shown. A C1 control is drawn as its bytes.
std::size_t hostUnit(std::string_view text, HostUnit &shown) {
  char32_t cp = 0;
  std::size_t length = utf8Sequence(text, cp);
  if (length == 0 || isControl(cp)) {
    shown = HostUnit::Drawn;
    return 1;
  }
  shown = isFormatCharacter(cp) ? HostUnit::Replaced : HostUnit::AsItIs;
  return length;
}

} // namespace

ConsoleOutput::ConsoleOutput()
    : buffer_(std::make_unique_for_overwrite<char[]>(OutputBufferSize)),
      capacity_(OutputBufferSize) {}

char *ConsoleOutput::reserve(std::size_t bytes) {
  if (used_ + bytes > capacity_) {
    flush();
    if (bytes > capacity_) {
      // One piece longer than the whole buffer.
      buffer_ = std::make_unique_for_overwrite<char[]>(bytes);
      capacity_ = bytes;
    }
  }
  return buffer_.get() + used_;
}

void ConsoleOutput::startPiece(std::size_t columns, std::size_t maxBytes) {
  reserve(LineEnd.size() + maxBytes);
  if (column_ > 0 && column_ + columns > ConsoleWidth) {
    std::memcpy(buffer_.get() + used_, LineEnd.data(), LineEnd.size());
    used_ += LineEnd.size();
    column_ = 0;
  }
}

void ConsoleOutput::endPiece(std::size_t columns) {
  column_ = (column_ + columns) % ConsoleWidth;
}

void ConsoleOutput::writePiece(std::string_view cp437) {
  startPiece(cp437.size(), MaxGlyphBytes * cp437.size());
  char *out = buffer_.get() + used_;
  const std::size_t columns = cp437.size();
  while (!cp437.empty()) {
    // Printable ASCII is its own glyph and its own UTF-8.
    std::size_t run = printableAsciiRun(cp437);
    out = std::copy_n(cp437.data(), run, out);
    cp437.remove_prefix(run);
    if (cp437.empty())
      break;
    std::string_view glyph = cp437Utf8(static_cast<unsigned char>(cp437[0]));
    out = std::copy(glyph.begin(), glyph.end(), out);
    cp437.remove_prefix(1);
  }
  used_ = static_cast<std::size_t>(out - buffer_.get());
  endPiece(columns);
}

void ConsoleOutput::writeHostPiece(std::string_view hostText) {
  // The columns first: a piece is laid out whole.
  std::size_t columns = 0;
  HostUnit shown = HostUnit::AsItIs;
  for (std::string_view rest = hostText; !rest.empty();) {
    std::size_t run = printableAsciiRun(rest);
    columns += run;
    rest.remove_prefix(run);
    if (!rest.empty()) {
      rest.remove_prefix(hostUnit(rest, shown));
      ++columns;
    }
  }
  // A drawn byte takes at most MaxGlyphBytes, valid UTF-8 its own length,
  // and U+FFFD no more than the two bytes or more it stands for.
  static_assert(Replacement.size() <= 2 * MaxGlyphBytes);
  startPiece(columns, MaxGlyphBytes * hostText.size());
  char *out = buffer_.get() + used_;
  while (!hostText.empty()) {
    std::size_t run = printableAsciiRun(hostText);
    out = std::copy_n(hostText.data(), run, out);
    hostText.remove_prefix(run);
    if (hostText.empty())
      break;
    std::size_t length = hostUnit(hostText, shown);
    std::string_view bytes =
        shown == HostUnit::Drawn
            ? cp437Utf8(static_cast<std::uint8_t>(hostText.front()))
        : shown == HostUnit::Replaced ? Replacement
                                      : hostText.substr(0, length);
    out = std::copy(bytes.begin(), bytes.end(), out);
    hostText.remove_prefix(length);
  }
  used_ = static_cast<std::size_t>(out - buffer_.get());
  endPiece(columns);
}

void ConsoleOutput::lineEnd() {
  std::memcpy(reserve(LineEnd.size()), LineEnd.data(), LineEnd.size());
  used_ += LineEnd.size();
  column_ = 0;
}

void ConsoleOutput::flush() {
  if (used_ == 0)
    return;
  std::string_view text = pending();
  // Emptied first, so refused text is dropped and the failure message is
  // not preceded by a second attempt.
  used_ = 0;
  deliver(text);
}

} // namespace tvx
