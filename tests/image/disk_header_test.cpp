// Header sector decoding.
#include "image/disk_header.h"

#include "support/decoded.h"
#include "support/image_builder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::D64Builder;

using test::headerOf;

TEST(ReadDiskHeader, FreshlyFormattedDisk) {
  D64Builder games;
  games.diskName("GAMES").diskId("AB");
  DiskHeader header = headerOf(games);
  EXPECT_EQ(header.firstDirectory, (SectorLink{18, 1}));
  EXPECT_EQ(header.freeBlocks, 664u);
  EXPECT_EQ(header.diskName, "GAMES           ");
  EXPECT_EQ(header.diskId, "AB ");
  EXPECT_EQ(header.dosType, "2A");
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
    std::string diskName, diskId, dosType;
  } cases[] = {
      {"all fill bytes", [](D64Builder &b) { b.diskName(""); },
       std::string(16, ' '), "00 ", "2A"},
      {"sixteen characters",
       [](D64Builder &b) { b.diskName("ABCDEFGHIJKLMNOP"); },
       "ABCDEFGHIJKLMNOP", "00 ", "2A"},
      {"untranslatable byte shortens",
       [](D64Builder &b) { b.diskName(std::string("AB\0C", 4)); },
       "ABC            ", "00 ", "2A"},
      {"offset 164 translated", [h](D64Builder &b) { b.setByte(h + 164, 'X'); },
       "BLANK           ", "00X", "2A"},
      {"offset 164 vanishes", [h](D64Builder &b) { b.setByte(h + 164, 0); },
       "BLANK           ", "00", "2A"},
      {"fill byte in the DOS type vanishes",
       [](D64Builder &b) {
         b.dosType("\xA0"
                   "A");
       },
       "BLANK           ", "00 ", "A"},
      {"graphics", [](D64Builder &b) { b.diskName("\x5F\xD3\xC0"); },
       "\x1B\x03\xC4             ", "00 ", "2A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    D64Builder image;
    c.edit(image);
    DiskHeader header = headerOf(image);
    EXPECT_EQ(header.diskName, c.diskName);
    EXPECT_EQ(header.diskId, c.diskId);
    EXPECT_EQ(header.dosType, c.dosType);
  }
}

TEST(ReadDiskHeader, ImageEndingBeforeTheHeader) {
  D64Builder shortImage;
  shortImage.truncate(HeaderSectorOffset);
  DiskHeader header = headerOf(shortImage);
  EXPECT_EQ(header.firstDirectory, (SectorLink{0, 0}));
  EXPECT_EQ(header.freeBlocks, 0u);
  EXPECT_EQ(header.diskName, "");
  EXPECT_EQ(header.diskId, "");
  EXPECT_EQ(header.dosType, "");
}

} // namespace
} // namespace tvx
