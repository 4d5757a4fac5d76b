// GCR tracks decoded into sectors: every sector of an intact image, what
// damage leaves missing, and bounds that no table entry or length passes.
#include "image/g64.h"

#include "base/little_endian.h"

#include "support/g64_builder.h"
#include "support/image_builder.h"
#include "support/little_endian.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace tvx {
namespace {

using test::D64Builder;
using test::G64Builder;

/// A 42-track D64 whose every sector's bytes say where it lies.
std::vector<std::uint8_t> markedD64() {
  D64Builder b;
  b.resize(205312);
  for (unsigned t = 1; t <= 42; ++t) {
    for (unsigned s = 0; s < G64Layout.sectorsOnTrack(t); ++s) {
      std::size_t at = *G64Layout.sectorOffset(t, s);
      for (std::size_t i = 0; i < SectorSize; ++i)
        b.setByte(at + i, static_cast<std::uint8_t>(t * 7 + s * 3 + i));
    }
  }
  return b.bytes();
}

/// The sectors (track, sector) that read as zeros where the D64 has data,
/// and whether every other sector reads as the D64 holds it.
std::set<std::pair<unsigned, unsigned>>
missingSectors(const std::vector<std::uint8_t> &g64,
               const std::vector<std::uint8_t> &d64, bool &othersIntact) {
  G64Source source(g64);
  std::set<std::pair<unsigned, unsigned>> missing;
  othersIntact = true;
  for (unsigned t = 1; t <= 42; ++t) {
    for (unsigned s = 0; s < G64Layout.sectorsOnTrack(t); ++s) {
      std::size_t at = *G64Layout.sectorOffset(t, s);
      SectorBytes read{};
      EXPECT_EQ(source.readAt(at, read), SectorSize);
      bool same = std::equal(read.begin(), read.end(),
                             d64.begin() + static_cast<std::ptrdiff_t>(at));
      if (read == SectorBytes{})
        missing.insert({t, s});
      else if (!same)
        othersIntact = false;
    }
  }
  return missing;
}

std::set<std::pair<unsigned, unsigned>> wholeTracks(unsigned from,
                                                    unsigned to) {
  std::set<std::pair<unsigned, unsigned>> sectors;
  for (unsigned t = from; t <= to; ++t)
    for (unsigned s = 0; s < G64Layout.sectorsOnTrack(t); ++s)
      sectors.insert({t, s});
  return sectors;
}

TEST(G64, DamageAndBounds) {
  const std::vector<std::uint8_t> d64 = markedD64();
  using Sectors = std::set<std::pair<unsigned, unsigned>>;
  struct Case {
    const char *what;
    std::function<void(G64Builder &)> edit;
    Sectors missing;
    std::size_t cutTo = 0; // the file's length, where it is cut
  } cases[] = {
      {"intact, tracks 1 to 42", [](G64Builder &) {}, {}},
      {"a missing header block",
       [](G64Builder &g) { g.dropSector(18, 1); },
       {{18, 1}}},
      // A drive would report an error; a viewer shows what is there.
      {"a bad checksum is read",
       [](G64Builder &g) { g.badChecksum(18, 0); },
       {}},
      {"a data block that does not decode",
       [](G64Builder &g) { g.damageData(17, 20); },
       {{17, 20}}},
      {"a later copy of a header is not tried",
       [](G64Builder &g) { g.secondCopy(18, 2); },
       {}},
      {"blocks that run round the end of the track",
       [](G64Builder &g) { g.rotate(18, 3000).rotate(42, 5); },
       {}},
      {"syncs found bit by bit", [](G64Builder &g) { g.shiftBits(18, 3); }, {}},
      // A sync of exactly ten ones falls across two bytes in every way
      // there is (3 and 7 among them), on one track or another.
      {"the shortest syncs, at every bit",
       [](G64Builder &g) {
         g.syncBits(10);
         for (unsigned t = 1; t <= 42; ++t)
           g.shiftBits(t, t % 8);
       },
       {}},
      {"nine ones are no sync", [](G64Builder &g) { g.syncBits(9); },
       wholeTracks(1, 42)},
      // 18/0's sync and header block end the track; its data block starts it.
      {"the data block of the last header round the end of the track",
       [](G64Builder &g) { g.rotate(18, 24); },
       {}},
      {"a header block naming another track",
       [](G64Builder &g) { g.otherTrackInHeader(18, 4); },
       {{18, 4}}},
      {"a data block without its mark",
       [](G64Builder &g) { g.wrongDataMark(18, 5); },
       {{18, 5}}},
      {"a track offset past the end of the file",
       [](G64Builder &g) { g.trackOffset(20, 0x7FFFFFFF); },
       wholeTracks(20, 20)},
      {"a track offset of 0", [](G64Builder &g) { g.trackOffset(3, 0); },
       wholeTracks(3, 3)},
      {"a track length of 0", [](G64Builder &g) { g.trackLength(5, 0); },
       wholeTracks(5, 5)},
      // The last track: its data runs to the end of the file, cut there.
      {"a track length of 65535",
       [](G64Builder &g) { g.trackLength(42, 65535); },
       {}},
      // Cut, not filled: the sync that the end holds runs round into the
      // header block at the start.
      {"a track length past the end of the file, a sync round its end",
       [](G64Builder &g) { g.rotate(42, 5).trackLength(42, 65535); },
       {}},
      {"entries from the track count on do not exist",
       [](G64Builder &g) { g.trackCount(36); }, wholeTracks(19, 42)},
      {"the file cut inside the track table", [](G64Builder &) {},
       wholeTracks(1, 42), 100},
      {"the file cut inside a track's length field", [](G64Builder &) {},
       wholeTracks(2, 42), 12 + 8 * 84 + 2 + 21 * 362 + 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    G64Builder g(d64);
    c.edit(g);
    std::vector<std::uint8_t> file = g.build();
    if (c.cutTo)
      file.resize(c.cutTo);
    bool othersIntact = false;
    Sectors missing = missingSectors(file, d64, othersIntact);
    EXPECT_EQ(missing, c.missing);
    EXPECT_TRUE(othersIntact);
  }
}

TEST(G64, ReadsBeyondTrackFortyTwoGiveNothing) {
  G64Source source(G64Builder(markedD64()).build());
  EXPECT_EQ(source.size(), 205312u);
  SectorBytes out{};
  EXPECT_EQ(source.readAt(205312, out), 0u);
  EXPECT_EQ(source.readAt(205312 - 10, out), 10u);
}

} // namespace
} // namespace tvx
