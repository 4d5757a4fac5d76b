// GCR tracks decoded into sectors: every sector of an intact image, what
// damage leaves missing, and bounds that no table entry or length passes.
#include "image/g64.h"

#include "base/little_endian.h"

#include "support/g64_builder.h"
#include "support/image_builder.h"
#include "support/little_endian.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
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

/// The bytes of one track of a G64 file as the builder lays it out.
std::vector<std::uint8_t> trackOf(const std::vector<std::uint8_t> &g64,
                                  unsigned track) {
  constexpr std::size_t TableAt = 12, EntrySize = 4;
  std::size_t offset = little32(
      std::span(g64).subspan(TableAt + EntrySize * 2 * (track - 1), EntrySize));
  std::size_t length = little16(std::span(g64).subspan(offset, 2));
  return {g64.begin() + static_cast<std::ptrdiff_t>(offset + 2),
          g64.begin() + static_cast<std::ptrdiff_t>(offset + 2 + length)};
}

/// Bit `i` of a track, round and round.
unsigned bitOf(const std::vector<std::uint8_t> &bytes, std::size_t i) {
  i %= bytes.size() * 8;
  return static_cast<unsigned>(bytes[i / 8] >> (7 - i % 8) & 1);
}

/// Where blocks start, a bit at a time round the track: at each 0 bit
/// after ten 1 bits or more.
std::vector<std::size_t>
startsBitByBit(const std::vector<std::uint8_t> &bytes) {
  const std::size_t n = bytes.size() * 8;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < n; ++i) {
    bool afterSync = bitOf(bytes, i) == 0u;
    for (std::size_t k = 1; k <= 10 && afterSync; ++k)
      afterSync = bitOf(bytes, i + n - k) == 1u;
    if (afterSync)
      starts.push_back(i);
  }
  return starts;
}

/// The track decoded a second way, a bit at a time: a header block's data
/// block is the block after it.
TrackSectors decodedBitByBit(const std::vector<std::uint8_t> &bytes,
                             unsigned track, unsigned sectors) {
  constexpr std::uint8_t Codes[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F,
                                      0x16, 0x17, 0x09, 0x19, 0x1A, 0x1B,
                                      0x0D, 0x1D, 0x1E, 0x15};
  auto bit = [&](std::size_t i) { return bitOf(bytes, i); };
  const std::vector<std::size_t> starts = startsBitByBit(bytes);
  auto decode = [&](std::size_t from, std::size_t count,
                    std::vector<std::uint8_t> &out) {
    out.clear();
    for (std::size_t b = 0; b < 2 * count; ++b) {
      unsigned code = 0;
      for (unsigned k = 0; k < 5; ++k)
        code = code << 1 | bit(from + 5 * b + k);
      const std::uint8_t *found = std::find(Codes, Codes + 16, code);
      if (found == Codes + 16)
        return false;
      auto nibble = static_cast<std::uint8_t>(found - Codes);
      if (b % 2 == 0)
        out.push_back(static_cast<std::uint8_t>(nibble << 4));
      else
        out.back() = static_cast<std::uint8_t>(out.back() | nibble);
    }
    return true;
  };
  TrackSectors found;
  std::vector<bool> tried(found.size());
  std::vector<std::uint8_t> header, block;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (!decode(starts[i], 6, header) || header[0] != 0x08 ||
        header[3] != track || header[2] >= sectors || tried[header[2]])
      continue;
    tried[header[2]] = true;
    if (!decode(starts[(i + 1) % starts.size()], 257, block) ||
        block[0] != 0x07)
      continue;
    SectorBytes &out = found[header[2]].emplace();
    std::copy(block.begin() + 1, block.end(), out.begin());
  }
  return found;
}

// Runs of ones of every length about a sync's, zeros and noise written over
// a track at random bits, and syncs (and blocks after them) as close after
// a block's header byte, its header or its data as they can be; then the whole
// turned round by a random number of bits: the decoder finds the blocks a
// bit-by-bit walk finds.
TEST(G64, DecodesAsABitByBitWalkDoesWhateverTheTrackHolds) {
  const std::vector<std::uint8_t> d64 = markedD64();
  const std::vector<std::uint8_t> intact =
      trackOf(G64Builder(d64).syncBits(10).build(), 18);
  const std::vector<std::size_t> intactStarts = startsBitByBit(intact);
  std::mt19937 random(18);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::uint8_t> bytes = intact;
    const std::size_t n = bytes.size() * 8;
    auto setBit = [&](std::size_t i, bool one) {
      i %= n;
      auto mask = static_cast<std::uint8_t>(0x80 >> i % 8);
      bytes[i / 8] = static_cast<std::uint8_t>(one ? bytes[i / 8] | mask
                                                   : bytes[i / 8] & ~mask);
    };
    int edits = std::uniform_int_distribution<int>(0, 12)(random);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % n;
      std::size_t length = 6 + random() % 10;
      switch (random() % 5) {
      case 4: { // a copy of a header block as close after the same as can
                // be: whether it is found decides which copy counts
        constexpr std::size_t Decoded[] = {10, 60, 2570};
        std::size_t end = intactStarts[random() % intactStarts.size()] +
                          Decoded[random() % 3];
        std::size_t header = intactStarts[random() % intactStarts.size()];
        setBit(end - 5, false);
        for (std::size_t k = end - 4; k < end + 6; ++k)
          setBit(k, true);
        for (std::size_t k = 0; k < 60; ++k)
          setBit(end + 6 + k, bitOf(intact, header + k) != 0u);
        break;
      }
      case 3: { // a sync as close after what a block's start holds as
                // can be: its last code made 01111, six more ones after it
        constexpr std::size_t Decoded[] = {10, 60, 2570};
        std::size_t end = intactStarts[random() % intactStarts.size()] +
                          Decoded[random() % 3];
        std::size_t more = random() % 3;
        setBit(end - 5, false);
        for (std::size_t k = end - 4; k < end + 6 + more; ++k)
          setBit(k, true);
        setBit(end + 6 + more, false);
        break;
      }
      case 0: // a run of ones, a 0 after it
        for (std::size_t k = 0; k < length; ++k)
          setBit(at + k, true);
        setBit(at + length, false);
        break;
      case 1:
        for (std::size_t k = 0; k < length; ++k)
          setBit(at + k, false);
        break;
      default:
        for (std::size_t k = 0; k < 8 * length; ++k)
          setBit(at + k, random() % 2 != 0);
      }
    }
    // Turned round by whole bytes and then bits.
    std::size_t turn = random() % n;
    std::vector<std::uint8_t> turned(bytes.size());
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t from = (i + turn) % n;
      if (bytes[from / 8] >> (7 - from % 8) & 1)
        turned[i / 8] =
            static_cast<std::uint8_t>(turned[i / 8] | 0x80 >> i % 8);
    }
    EXPECT_EQ(decodeGcrTrack(turned, 18, 19), decodedBitByBit(turned, 18, 19));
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
