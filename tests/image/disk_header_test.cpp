// Header sector decoding.
#include "image/disk_header.h"

#include "support/decoded.h"
#include "support/image_builder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::D64Builder;
using test::D71Builder;
using test::D80Builder;
using test::D81Builder;
using test::D82Builder;

using test::headerOf;

// 664 is the 683 sectors of 35 tracks less the 19 of track 18. The ID comes out as three
// characters because the byte after the two ID bytes belongs to the field and holds fill, shown as
// a space.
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
  // 34 tracks of 255 give 8670. Count bytes are summed as they stand, though no track has 255
  // sectors.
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
    // Applied to a new builder for each row, so a row changes one thing and the other fields keep
    // the defaults "BLANK", "00" and "2A".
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
         // Split in two because a hex escape takes in all the hex digits that follow: "\xA0A"
         // would be one escape, too large for a char.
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
    // Fill bytes become spaces in the name and ID but are dropped from the DOS type. A byte
    // without a character shortens a field, so "AB", zero, "C" and twelve fill bytes give 15
    // characters.
    EXPECT_EQ(header.diskName, c.diskName);
    EXPECT_EQ(header.diskId, c.diskId);
    EXPECT_EQ(header.dosType, c.dosType);
  }
}

TEST(ReadDiskHeader, EveryKindCountsItsFreeBlocksAsItsDriveDoes) {
  // Clearing tracks 36 to 70 leaves the first side's 664, half of 1328.
  auto zeroSideTwo = [] {
    D71Builder b;
    for (unsigned t = 36; t <= 70; ++t)
      b.freeCount(t, 0);
    return b.bytes();
  };
  // Expected figures are the formatted total, less the track's old count, plus the new one. 3160
  // is 79 tracks of 40. The D80's 2052 is 2083 sectors less the 29 of track 39 and two BAM sectors
  // on track 38; the D82's 4133 is 4166 less 29 and four. A count of 255 on a 40-sector track is
  // added as it stands.
  struct Case {
    const char *what;
    std::vector<std::uint8_t> image;
    const DiskLayout &layout;
    unsigned free;
  } cases[] = {
      {"a formatted D64", D64Builder().bytes(), D64Layout, 664},
      {"a formatted D71", D71Builder().bytes(), D71Layout, 1328},
      {"a formatted D81", D81Builder().bytes(), D81Layout, 3160},
      // Side two's count bytes, not its bitmap on 53/0.
      {"D71: side two's counts, whatever its bitmap says",
       D71Builder().freeCount(36, 5).bytes(), D71Layout, 1328 - 21 + 5},
      {"D71: track 53, side two's BAM track, left out",
       D71Builder().freeCount(53, 200).bytes(), D71Layout, 1328},
      {"D71: track 18 left out as on a D64",
       D71Builder().freeCount(18, 200).bytes(), D71Layout, 1328},
      // The double-sided flag is not consulted.
      {"D71 whose maker left side two's counts zero", zeroSideTwo(), D71Layout,
       664},
      {"D81: track 40 left out", D81Builder().freeCount(40, 250).bytes(),
       D81Layout, 3160},
      {"D81: track 41 from the second BAM sector",
       D81Builder().freeCount(41, 0).bytes(), D81Layout, 3160 - 40},
      {"D81: track 80, the last entry", D81Builder().freeCount(80, 255).bytes(),
       D81Layout, 3160 - 40 + 255},
      {"a formatted D80", D80Builder().bytes(), D80Layout, 2052},
      {"a formatted D82", D82Builder().bytes(), D82Layout, 4133},
      {"D80: track 39, the directory's, left out",
       D80Builder().freeCount(39, 200).bytes(), D80Layout, 2052},
      {"D80: track 50, the last of 38/0", D80Builder().freeCount(50, 0).bytes(),
       D80Layout, 2052 - 27},
      {"D80: tracks 51 and 77 from 38/3",
       D80Builder().freeCount(51, 0).freeCount(77, 200).bytes(), D80Layout,
       2052 - 27 - 23 + 200},
      // Side two's track 39 is no directory track: it counts.
      {"D82: track 116 counts, track 39 does not",
       D82Builder().freeCount(116, 0).freeCount(39, 99).bytes(), D82Layout,
       4133 - 29},
      {"D82: tracks 100 and 101 on either side of a BAM sector",
       D82Builder().freeCount(100, 1).freeCount(101, 2).bytes(), D82Layout,
       4133 - 29 + 1 - 29 + 2},
      {"D82: tracks 151 and 154 from 38/9",
       D82Builder().freeCount(151, 0).freeCount(154, 255).bytes(), D82Layout,
       4133 - 23 - 23 + 255},
      // Where an 8250 counts track 78, an 8050 has nothing to count.
      {"D80: no track 78",
       D80Builder()
           .setByte(D80Builder::offsetOf(38, 3) + 6 + 5 * (78 - 51), 255)
           .bytes(),
       D80Layout, 2052},
  };
  // In the last row an entry takes five bytes and the first in 38/3, track 51, starts at 6, so 6 +
  // 5 * 27 = 141 is where track 78 would be.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(test::headerOf(c.image, c.layout).freeBlocks, c.free);
  }
}

TEST(ReadDiskHeader, AD81HasItsTextsAndLinkWhereA1581PutsThem) {
  D81Builder b;
  // An unusual sector, 7, shows that the directory link is read from the header and not assumed.
  b.diskName("MY 1581").diskId("XY").link({40, 0}, {40, 7});
  // A D64's offsets in the same sector are no part of a D81's header.
  b.setBytes(D81Builder::offsetOf(40, 0) + 144, "NOT A NAME");
  DiskHeader header = test::headerOf(b.bytes(), D81Layout);
  EXPECT_EQ(header.firstDirectory, (SectorLink{40, 7}));
  EXPECT_EQ(header.diskName, "MY 1581         ");
  EXPECT_EQ(header.diskId, "XY ");
  EXPECT_EQ(header.dosType, "3D");
}

TEST(ReadDiskHeader, AnD80HasItsTextsWhereAn8050PutsThem) {
  D80Builder b;
  b.diskName("PET DISK").diskId("80");
  // A D64's and a D81's offsets are no part of it.
  b.setBytes(D80Builder::offsetOf(39, 0) + 144, "NOT A NAME");
  b.setBytes(D80Builder::offsetOf(39, 0) + 0x16, "\xA0\xA0");
  DiskHeader header = test::headerOf(b.bytes(), D80Layout);
  EXPECT_EQ(header.diskName, "PET DISK        ");
  EXPECT_EQ(header.diskId, "80 ");
  EXPECT_EQ(header.dosType, "2C");
  // The header's own link leads to the BAM; the directory is 39/1.
  EXPECT_EQ(header.firstDirectory, (SectorLink{38, 0}));
  // directoryStart gives 39/1 in place of a D80's link, since following 38/0 would read the BAM as
  // directory entries. A D64's link is passed through.
  EXPECT_EQ(D80Layout.directoryStart(header.firstDirectory),
            (SectorLink{39, 1}));
  EXPECT_EQ(D64Layout.directoryStart({18, 7}), (SectorLink{18, 7}));
}

// The file stops right where the header would begin, so the sector reads as zeros. Zero bytes have
// no character and vanish, which is why the name is empty and not 16 spaces. The link 0/0 has no
// sector position.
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
