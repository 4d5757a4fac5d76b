// The lines as they look on the screen: the image-name and header lines,
// the entry-line columns and the free-block line.
#include "listing/lines.h"

#include "console/console_output.h"
#include "support/decoded.h"
#include "support/image_builder.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::D64Builder;

using test::headerOf;

// Checks listing lines character by character, since blanks and columns are part of what is
// promised. Header lines are printed into a StringConsoleOutput from a D64 image that each case
// edits, and headerLine strips the image-name line after checking it. Entry lines take a shorter
// path with no image: lineFor packs raw slot bytes, decodes them and formats the result. The
// free-block line needs nothing but a DiskHeader with its count set.
std::string headerLine(const D64Builder &builder) {
  StringConsoleOutput out;
  printHeaderLines(out, headerOf(builder), "X.D64");
  std::string text = out.text();
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Disk image X.D64");
  // The 2 skips the CR LF of the first line; the header line keeps its own, which is why the
  // expected texts end in one.
  return text.substr(text.find("\r\n") + 2);
}

TEST(PrintHeaderLines, TheHeaderLine) {
  // Start of the header sector, 18/0. Zeroing its byte 164 removes the blank between "00" and
  // "2A", since an untranslatable byte gives no character and nothing is padded in its place.
  const std::size_t h = D64Builder::offsetOf(18, 0);
  struct Case {
    const char *name;
    std::function<void(D64Builder &)> edit;
    const char *line;
  } cases[] = {
      {"freshly formatted",
       [](D64Builder &b) { b.diskName("GAMES").diskId("AB"); },
       "0 \"GAMES           \" AB 2A \r\n"},
      {"all fill bytes", [](D64Builder &b) { b.diskName(""); },
       "0 \"                \" 00 2A \r\n"},
      {"untranslatable byte shortens",
       [](D64Builder &b) { b.diskName(std::string("AB\0C", 4)); },
       "0 \"ABC            \" 00 2A \r\n"},
      {"offset 164 vanishes", [h](D64Builder &b) { b.setByte(h + 164, 0); },
       "0 \"BLANK           \" 002A \r\n"},
      {"graphics", [](D64Builder &b) { b.diskName("\x5F\xD3\xC0"); },
       "0 \"\u2190\u2665\u2500             \" 00 2A \r\n"},
      {"image ending before the header",
       [](D64Builder &b) { b.truncate(HeaderSectorOffset); }, "0 \"\"  \r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new image for each case, so one edit cannot leak into the next.
    D64Builder image;
    c.edit(image);
    EXPECT_EQ(headerLine(image), c.line);
  }
}

using test::slotBytes;

// The count is low + 256 * high: 0x2C and 1 give 44 + 256 = 300. The last argument stands for the
// type text of the entry before, which a type without a text of its own takes over.
std::string lineFor(std::uint8_t type, std::string_view name, std::uint8_t low,
                    std::uint8_t high, std::string_view last = "") {
  auto slot = slotBytes(type, name, low, high);
  // Copied to a string within the same expression, while the temporary line it comes from still
  // exists.
  return std::string(formatEntryLine(decodeSlot(slot, last)).text());
}

// The count fills 5 columns, the quoted name 18, then one column holds the splat or a blank before
// the type. A type byte without 0x80 gives the splat, and 0x40 adds the "<". In the last case the
// star belongs to the carried text, so it stands one column further right than a splat.
TEST(FormatEntryLine, Columns) {
  struct Case {
    const char *what;
    std::string line;
    std::string expected;
  } cases[] = {
      {"13 blocks", lineFor(0x82, "HELLO", 0x0D, 0),
       "13   \"HELLO\"            PRG"},
      {"0 blocks", lineFor(0x82, "A", 0, 0), "0    \"A\"                PRG"},
      {"256", lineFor(0x81, "A", 0, 1), "256  \"A\"                SEQ"},
      {"300", lineFor(0x81, "A", 0x2C, 1), "300  \"A\"                SEQ"},
      {"65535", lineFor(0x83, "A", 0xFF, 0xFF),
       "65535\"A\"                USR"},
      {"splat", lineFor(0x01, "FILE", 1, 0), "1    \"FILE\"            *SEQ"},
      {"16 characters", lineFor(0x82, "ABCDEFGHIJKLMNOP", 1, 0),
       "1    \"ABCDEFGHIJKLMNOP\" PRG"},
      {"16 characters, splat", lineFor(0x02, "ABCDEFGHIJKLMNOP", 1, 0),
       "1    \"ABCDEFGHIJKLMNOP\"*PRG"},
      {"the longest line", lineFor(0x42, "ABCDEFGHIJKLMNOP", 0xFF, 0xFF),
       "65535\"ABCDEFGHIJKLMNOP\"*PRG<"},
      {"quote inside", lineFor(0x82, "A\"B", 1, 0),
       "1    \"A\"B\"              PRG"},
      {"all fill", lineFor(0x82, "", 1, 0), "1    \"\"                 PRG"},
      {"fill inside vanishes",
       lineFor(0x82,
               "AB\xA0"
               "CD",
               1, 0),
       "1    \"ABCD\"             PRG"},
      {"glyph below 0x20 is one column",
       lineFor(0x82,
               "\x5F"
               "B",
               1, 0),
       "1    \"\x1B"
       "B\"               PRG"},
      {"no row, nothing before", lineFor(0x85, "A", 1, 0),
       "1    \"A\"                "},
      {"no row carries a splat text unsplatted",
       lineFor(0x05, "A", 1, 0, "*PRG"), "1    \"A\"                *PRG"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.line, c.expected);
  }
  EXPECT_EQ(lineFor(0x01, "FILE", 1, 0).find('*'), 23u); // column 24
  EXPECT_EQ(lineFor(0x01, "FILE", 1, 0).size(), 27u);
}

TEST(PrintFreeBlocksLine, CountThenAnEmptyLine) {
  struct Case {
    unsigned free;
    const char *text;
  } cases[] = {{0, "0 BLOCKS FREE\r\n\r\n"},
               {664, "664 BLOCKS FREE\r\n\r\n"},
               {8670, "8670 BLOCKS FREE\r\n\r\n"}};
  for (const Case &c : cases) {
    StringConsoleOutput out;
    DiskHeader header;
    // The count is optional: a 0 set here is still printed as a number, unlike a header with no
    // count.
    header.freeBlocks = c.free;
    printFreeBlocksLine(out, header);
    EXPECT_EQ(out.text(), c.text);
  }
}

} // namespace
} // namespace tvx
