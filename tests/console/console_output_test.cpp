// Encoding and layout of console text.
#include "console/console_output.h"

#include "console/cp437.h"

#include <gtest/gtest.h>
#if __has_include(<iconv.h>)
#include <iconv.h>
// Set only where the system has the header; without it the first test has an empty body and
// passes.
#define TVX_HAVE_ICONV 1
#endif

namespace tvx {
namespace {

TEST(ConsoleOutput, GlyphsAreCodePage437) {
#ifdef TVX_HAVE_ICONV
  // Above the controls, the system's own IBM437 table is the reference.
  iconv_t toUtf8 = ::iconv_open("UTF-8", "IBM437");
  // A static binary on another system (under qemu) finds no converters.
  if (toUtf8 == reinterpret_cast<iconv_t>(-1))
    GTEST_SKIP() << "this system has no IBM437 converter to compare with";
  // The counter is wider than a byte: an eight-bit one could never exceed 0xFF, and the loop would
  // not end.
  for (unsigned b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F)
      continue; // a control to iconv, a picture here
    char in = static_cast<char>(b);
    // Zeroed because iconv writes no terminator: the zeros after the glyph's bytes end the string
    // built from this array.
    char expected[8] = {};
    char *inPtr = &in, *outPtr = expected;
    std::size_t inLeft = 1, outLeft = sizeof expected;
    ASSERT_NE(::iconv(toUtf8, &inPtr, &inLeft, &outPtr, &outLeft),
              static_cast<std::size_t>(-1));
    StringConsoleOutput out;
    out.writePiece(std::string(1, in));
    EXPECT_EQ(out.text(), std::string(expected)) << b;
  }
  ::iconv_close(toUtf8);
#endif
}

TEST(ConsoleOutput, ControlBytesAreTheirPictures) {
  // Below 0x20, the pictures of the bytes that disk texts can hold.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\x03", "\u2665"}, {"\x08", "\u25D8"}, {"\x18", "\u2191"},
      {"\x1B", "\u2190"}, {"\x7F", "\u2302"}, {"\x01\x1F", "\u263A\u25BC"},
  };
  for (const Case &c : cases) {
    StringConsoleOutput out;
    out.writePiece(c.in);
    EXPECT_EQ(out.text(), c.out);
  }
}

// Encodes one code point by hand, so that the expected text does not come from the encoder under
// test. Three bytes are the longest form here, enough up to U+FFFF: U+2665 gives 0xE0 | 2, 0x80 |
// 0x19 and 0x80 | 0x25, that is E2 99 A5.
std::string utf8Of(char32_t cp) {
  std::string out;
  auto v = static_cast<std::uint32_t>(cp);
  auto unit = [&out](std::uint32_t u) { out.push_back(static_cast<char>(u)); };
  if (v < 0x80) {
    unit(v);
  } else if (v < 0x800) {
    unit(0xC0 | v >> 6);
    unit(0x80 | (v & 0x3F));
  } else {
    unit(0xE0 | v >> 12);
    unit(0x80 | (v >> 6 & 0x3F));
    unit(0x80 | (v & 0x3F));
  }
  return out;
}

TEST(ConsoleOutput, EveryByteAtEveryPlaceOfAPiece) {
  // Runs of printable text are copied a word at a time: each byte, at each
  // place within and around a word, must still come out as its glyph.
  for (unsigned b = 0; b < 256; ++b) {
    // With words of eight bytes, a piece of twenty is two words and a tail of four, so the changed
    // byte meets both word edges and the tail.
    for (std::size_t at = 0; at < 20; ++at) {
      std::string piece(20, 'a');
      piece[at] = static_cast<char>(b);
      std::string expected = std::string(at, 'a') +
                             utf8Of(cp437Glyph(static_cast<std::uint8_t>(b))) +
                             std::string(19 - at, 'a');
      StringConsoleOutput out;
      out.writePiece(piece);
      ASSERT_EQ(out.text(), expected) << b << " at " << at;
      ASSERT_EQ(out.column(), 20u);
    }
  }
}

TEST(ConsoleOutput, NoControlBytesFromAnyGlyph) {
  for (unsigned b = 0; b < 256; ++b) {
    char32_t glyph = cp437Glyph(static_cast<std::uint8_t>(b));
    // Delete and U+0080 to U+009F are controls too, and a terminal may act on them.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph <= 0x9F)) << b;
  }
}

TEST(ConsoleOutput, HostTextPassesUtf8AndDrawsTheRest) {
  struct Case {
    const char *what;
    std::string in;
    std::string out;
  } cases[] = {
      {"ascii", "GAMES.D64", "GAMES.D64"},
      {"utf-8", "SP\u00C9L.D64", "SP\u00C9L.D64"},
      {"escape", "A\x1B[2JB", "A\u2190[2JB"},
      {"tab and newline", "A\tB\nC", "A\u25CBB\u25D9C"},
      {"delete", "A\x7F", "A\u2302"},
      {"C1 control",
       "A\xC2\x9B"
       "B",
       "A\u252C\u00A2B"},
      {"invalid byte",
       "A\xFF"
       "B",
       "A\u00A0B"},
      {"overlong", "\xC0\xAF", "\u2514\u00BB"},
      {"cut sequence", "\xE2\x94", "\u0393\u00F6"},
      {"surrogate", "\xED\xA0\x80", "\u03C6\u00E1\u00C7"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\u2320\u00C9\u00C7\u00C7"},
      // Format characters change the layout unseen: each is U+FFFD.
      {"right-to-left override", "A\u202Egpj.D64", "A\uFFFDgpj.D64"},
      {"bidi isolates", "\u2066X\u2069", "\uFFFDX\uFFFD"},
      {"zero width and byte order mark", "A\u200B\u200D\uFEFFB",
       "A\uFFFD\uFFFD\uFFFDB"},
      {"soft hyphen and a tag", "A\u00AD\U000E0041", "A\uFFFD\uFFFD"},
      {"a right-to-left mark", "A\u200FB", "A\uFFFDB"},
      // So do the line and paragraph separators, which break a line.
      {"line and paragraph separators", "A\u2028B\u2029C", "A\uFFFDB\uFFFDC"},
      {"neighbours pass", "\u200A\u2010\u2027\u202F\uFEFE\u2070",
       "\u200A\u2010\u2027\u202F\uFEFE\u2070"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StringConsoleOutput out;
    out.writeHostPiece(c.in);
    EXPECT_EQ(out.text(), c.out);
  }
}

// 70 + 10 reaches column 80 exactly and still fits; the "c" follows with no line end written,
// because a full line puts the column back to 0. 75 + 6 would reach 81, so a line end comes before
// the whole piece.
TEST(ConsoleOutput, PieceThatDoesNotFitStartsANewLine) {
  StringConsoleOutput out;
  out.writePiece(std::string(70, 'a'));
  out.writePiece(std::string(10, 'b')); // ends exactly at column 80
  out.writePiece("c");
  out.lineEnd();
  out.writePiece(std::string(75, 'd'));
  out.writePiece(std::string(6, 'e'));
  EXPECT_EQ(out.text(), std::string(70, 'a') + std::string(10, 'b') + "c\r\n" +
                            std::string(75, 'd') + "\r\n" +
                            std::string(6, 'e'));
}

// Eleven columns of label and 69 of name make 80, which reads back as column 0. Counted in bytes,
// the name would be 138 long and would be pushed to a new line.
TEST(ConsoleOutput, ColumnsAreCharactersNotBytes) {
  StringConsoleOutput out;
  out.writePiece("Disk image ");
  // 69 two-byte characters fit in the 69 columns that are left.
  std::string name;
  for (int i = 0; i < 69; ++i)
    name += "\u00E9";
  out.writeHostPiece(name);
  EXPECT_EQ(out.text(), "Disk image " + name);
  EXPECT_EQ(out.column(), 0u);
}

TEST(ConsoleOutput, AFormatCharacterTakesOneColumn) {
  StringConsoleOutput out;
  out.writePiece(std::string(78, 'x'));
  out.writeHostPiece("\u202E\u202E");
  EXPECT_EQ(out.column(), 0u);
  EXPECT_EQ(out.text(), std::string(78, 'x') + "\uFFFD\uFFFD");
}

// At column 0 a line end would only leave an empty line, so a piece longer than a line goes out
// whole.
TEST(ConsoleOutput, LongPieceAtTheLineStartIsNotPreceded) {
  StringConsoleOutput out;
  out.writePiece(std::string(100, 'x'));
  EXPECT_EQ(out.text(), std::string(100, 'x'));
}

} // namespace
} // namespace tvx
