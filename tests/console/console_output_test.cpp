// Encoding and layout of console text.
#include "console/console_output.h"

#include "console/cp437.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(ConsoleOutput, DrawsEveryByteAsItsGlyph) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\x03", "\u2665"}, {"\x08", "\u25D8"}, {"\x18", "\u2191"},
      {"\x1B", "\u2190"}, {"\x7F", "\u2302"}, {"\xC4", "\u2500"},
      {"\xB3", "\u2502"}, {"\xDC", "\u2584"}, {"\xDA\xBF\xC0\xD9", "\u250C\u2510\u2514\u2518"},
      {"\xC3\xB4", "\u251C\u2524"}, {"A\"b", "A\"b"}, {"\xFF", "\u00A0"},
  };
  for (const Case &c : cases) {
    StringConsoleOutput out;
    out.writePiece(c.in);
    EXPECT_EQ(out.text(), c.out);
  }
}

TEST(ConsoleOutput, NoControlBytesFromAnyGlyph) {
  for (unsigned b = 0; b < 256; ++b) {
    char32_t glyph = cp437Glyph(static_cast<std::uint8_t>(b));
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
      {"C1 control", "A\xC2\x9B" "B", "A\u252C\u00A2B"},
      {"invalid byte", "A\xFF" "B", "A\u00A0B"},
      {"overlong", "\xC0\xAF", "\u2514\u00BB"},
      {"cut sequence", "\xE2\x94", "\u0393\u00F6"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StringConsoleOutput out;
    out.writeHostPiece(c.in);
    EXPECT_EQ(out.text(), c.out);
  }
}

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

TEST(ConsoleOutput, LongPieceAtTheLineStartIsNotPreceded) {
  StringConsoleOutput out;
  out.writePiece(std::string(100, 'x'));
  EXPECT_EQ(out.text(), std::string(100, 'x'));
}

} // namespace
} // namespace tvx
