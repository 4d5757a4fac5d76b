// Header sector decoding and the lines printed from it.
#include "image/disk_header.h"

#include "console/console_output.h"
#include "listing/listing.h"
#include "support/image_builder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::D64Builder;

DiskHeader headerOf(const D64Builder &builder) {
  DiskImage image(std::make_unique<MemoryImageSource>(builder.bytes()));
  return readDiskHeader(image);
}

std::string headerLine(const D64Builder &builder) {
  StringConsoleOutput out;
  printHeaderLines(out, headerOf(builder), "X.D64");
  std::string text = out.text();
  std::size_t first = text.find("\r\n");
  return text.substr(first + 2);
}

TEST(ReadDiskHeader, FreshlyFormattedDisk) {
  D64Builder games;
  games.diskName("GAMES").diskId("AB");
  DiskHeader header = headerOf(games);
  EXPECT_EQ(header.firstDirectory, (SectorLink{18, 1}));
  EXPECT_EQ(header.freeBlocks, 664u);
  EXPECT_EQ(header.diskName, "GAMES           ");
  EXPECT_EQ(header.diskId, "AB ");
  EXPECT_EQ(header.dosType, "2A");
  EXPECT_EQ(headerLine(games),
            "0 \"GAMES           \" AB 2A \r\n");
}

TEST(ReadDiskHeader, FreeBlocksCountTracksOneToThirtyFiveButEighteen) {
  D64Builder full;
  for (unsigned t = 1; t <= 35; ++t)
    full.freeCount(t, 255);
  EXPECT_EQ(headerOf(full).freeBlocks, 8670u);
  full.freeCount(18, 0);
  EXPECT_EQ(headerOf(full).freeBlocks, 8670u);

  D64Builder formatted;
  formatted.freeCount(18, 200);
  // The entry after track 35 (offset 144) is the disk name, never counted.
  EXPECT_EQ(headerOf(formatted).freeBlocks, 664u);
}

TEST(ReadDiskHeader, TextFields) {
  const std::size_t h = D64Builder::offsetOf(18, 0);
  struct Case {
    const char *name;
    std::function<void(D64Builder &)> edit;
    const char *line;
  } cases[] = {
      {"all fill bytes", [](D64Builder &b) { b.diskName(""); },
       "0 \"                \" 00 2A \r\n"},
      {"sixteen characters",
       [](D64Builder &b) { b.diskName("ABCDEFGHIJKLMNOP"); },
       "0 \"ABCDEFGHIJKLMNOP\" 00 2A \r\n"},
      {"untranslatable byte shortens",
       [](D64Builder &b) { b.diskName(std::string("AB\0C", 4)); },
       "0 \"ABC            \" 00 2A \r\n"},
      {"offset 164 translated", [h](D64Builder &b) { b.setByte(h + 164, 'X'); },
       "0 \"BLANK           \" 00X2A \r\n"},
      {"offset 164 vanishes", [h](D64Builder &b) { b.setByte(h + 164, 0); },
       "0 \"BLANK           \" 002A \r\n"},
      {"fill byte in the DOS type",
       [](D64Builder &b) { b.dosType("\xA0" "A"); },
       "0 \"BLANK           \" 00 A \r\n"},
      {"graphics", [](D64Builder &b) { b.diskName("\x5F\xD3\xC0"); },
       "0 \"\u2190\u2665\u2500             \" 00 2A \r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    D64Builder image;
    c.edit(image);
    EXPECT_EQ(headerLine(image), c.line);
  }
}

TEST(ReadDiskHeader, ImageEndingBeforeTheHeader) {
  D64Builder shortImage;
  shortImage.truncate(HeaderSectorOffset);
  DiskHeader header = headerOf(shortImage);
  EXPECT_EQ(header.firstDirectory, (SectorLink{0, 0}));
  EXPECT_EQ(headerLine(shortImage), "0 \"\"  \r\n");
  StringConsoleOutput out;
  printFreeBlocksLine(out, header);
  EXPECT_EQ(out.text(), "0 BLOCKS FREE\r\n\r\n");
}

} // namespace
} // namespace tvx
