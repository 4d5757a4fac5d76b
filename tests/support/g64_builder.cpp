// GCR encoding as the 1541 writes a track.
#include "support/g64_builder.h"

#include "support/little_endian.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tvx::test {
namespace {

// Turns a sector image into a G64 file, with chosen faults for tests. The constructor encodes each
// track from d64_; a sector fault is noted in a list and its track encoded again, while other
// methods change the encoded bytes or the numbers build writes around them. Encoding again
// replaces a track's bytes, so sector faults and syncBits must come before secondCopy, rotate and
// shiftBits on that track.
constexpr std::uint8_t GcrCodes[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F,
                                       0x16, 0x17, 0x09, 0x19, 0x1A, 0x1B,
                                       0x0D, 0x1D, 0x1E, 0x15};
constexpr std::size_t SyncBytes = 5; // 40 one bits
constexpr std::size_t HeaderGap = 9;
constexpr std::size_t SectorGap = 8;
constexpr std::uint8_t GapByte = 0x55;
constexpr std::uint16_t MaxTrackSize = 7928;
constexpr unsigned HalfTracks = 84;

/// Bits appended one after another.
class BitWriter {
public:
  // Takes the lowest count bits of value, highest first. A zero byte is opened at every eighth
  // bit, so an unfinished last byte ends in zeros. Through gcr, 0x08 becomes 01010 and 01001: the
  // byte 0x52, then 01 at the top of the next.
  void bits(unsigned value, unsigned count) {
    for (unsigned i = count; i-- > 0;) {
      if (used_ % 8 == 0)
        bytes_.push_back(0);
      if (value >> i & 1)
        bytes_.back() |= static_cast<std::uint8_t>(0x80 >> used_ % 8);
      ++used_;
    }
  }
  void byte(std::uint8_t b) { bits(b, 8); }
  /// 4 bits to 5, high nibble first.
  void gcr(std::uint8_t b) {
    bits(GcrCodes[b >> 4], 5);
    bits(GcrCodes[b & 0xF], 5);
  }
  // Ends the writer's use: used_ keeps its count though the bytes are gone.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

unsigned sectorsOn(unsigned track) {
  if (track <= 17)
    return 21;
  if (track <= 24)
    return 19;
  if (track <= 30)
    return 18;
  return 17;
}

// Tracks count from 1 and sectors from 0: track 18, sector 0 is at 17 * 21 * 256 = 91392.
std::size_t offsetOf(unsigned track, unsigned sector) {
  std::size_t sectors = 0;
  for (unsigned t = 1; t < track; ++t)
    sectors += sectorsOn(t);
  return (sectors + sector) * 256;
}

bool listed(const std::vector<std::pair<unsigned, unsigned>> &list,
            unsigned track, unsigned sector) {
  return std::find(list.begin(), list.end(), std::pair{track, sector}) !=
         list.end();
}

} // namespace

G64Builder::G64Builder(const std::vector<std::uint8_t> &d64) : d64_(d64) {
  // Sector 17 is one past the last on these tracks, so offsetOf(40, 17) is the end of track 40,
  // 196608 bytes. Anything shorter counts as 35 tracks.
  tracks_ = d64.size() >= offsetOf(42, 17)   ? 42
            : d64.size() >= offsetOf(40, 17) ? 40
                                             : 35;
  // Cuts off what follows the last track and fills a short image with zeros, so encodeTrack can
  // read every sector.
  d64_.resize(offsetOf(tracks_ + 1, 0), 0);
  for (unsigned t = 1; t <= tracks_; ++t)
    data_.push_back({encodeTrack(t), {}, {}});
}

std::vector<std::uint8_t> G64Builder::encodeTrack(unsigned track) const {
  // The disk ID the header blocks carry, from the header sector.
  std::uint8_t id1 = d64_[offsetOf(18, 0) + 162];
  std::uint8_t id2 = d64_[offsetOf(18, 0) + 163];
  BitWriter w;
  auto sync = [&] {
    if (!syncOnes_) {
      for (std::size_t i = 0; i < SyncBytes; ++i)
        w.byte(0xFF);
      return;
    }
    w.bits(0, 1); // the gap before ends in a 1
    // The shift needs fewer ones than an unsigned has bits.
    w.bits((1u << *syncOnes_) - 1, *syncOnes_);
  };
  for (unsigned s = 0; s < sectorsOn(track); ++s) {
    const std::uint8_t *data = &d64_[offsetOf(track, s)];
    // A dropped sector loses only its header; its data block is still written.
    if (!listed(dropped_, track, s)) {
      sync();
      std::uint8_t named = listed(otherTrack_, track, s)
                               ? static_cast<std::uint8_t>(track + 1)
                               : static_cast<std::uint8_t>(track);
      // The sum covers the track as named, so a header naming another track still adds up.
      std::uint8_t sum = static_cast<std::uint8_t>(s ^ named ^ id1 ^ id2);
      for (std::uint8_t b : {std::uint8_t{0x08}, sum, std::uint8_t(s), named,
                             id2, id1, std::uint8_t{0x0F}, std::uint8_t{0x0F}})
        w.gcr(b);
      for (std::size_t i = 0; i < HeaderGap; ++i)
        w.byte(GapByte);
    }
    sync();
    std::uint8_t checksum = 0;
    for (int i = 0; i < 256; ++i)
      checksum ^= data[i];
    if (listed(badSums_, track, s))
      checksum ^= 0xFF;
    w.gcr(listed(wrongMark_, track, s) ? 0x05 : 0x07);
    for (int i = 0; i < 256; ++i) {
      if (i == 100 && listed(damaged_, track, s)) {
        // Ten bits, as many as the byte they replace, so what follows keeps its place. The
        // checksum still covers the undamaged data.
        w.bits(0, 10); // no nibble has the code 00000
        continue;
      }
      w.gcr(data[i]);
    }
    for (std::uint8_t b : {checksum, std::uint8_t{0}, std::uint8_t{0}})
      w.gcr(b);
    for (std::size_t i = 0; i < SectorGap; ++i)
      w.byte(GapByte);
  }
  return w.take();
}

G64Builder &G64Builder::mark(SectorList &list, unsigned track,
                             unsigned sector) {
  list.push_back({track, sector});
  // The new encoding uses all the lists, so several faults on one track add up. at() throws for a
  // track outside the image.
  data_.at(track - 1).bytes = encodeTrack(track);
  return *this;
}

G64Builder &G64Builder::dropSector(unsigned track, unsigned sector) {
  return mark(dropped_, track, sector);
}

G64Builder &G64Builder::badChecksum(unsigned track, unsigned sector) {
  return mark(badSums_, track, sector);
}

G64Builder &G64Builder::damageData(unsigned track, unsigned sector) {
  return mark(damaged_, track, sector);
}

G64Builder &G64Builder::otherTrackInHeader(unsigned track, unsigned sector) {
  return mark(otherTrack_, track, sector);
}

G64Builder &G64Builder::wrongDataMark(unsigned track, unsigned sector) {
  return mark(wrongMark_, track, sector);
}

G64Builder &G64Builder::syncBits(unsigned ones) {
  syncOnes_ = ones;
  for (unsigned t = 1; t <= tracks_; ++t)
    data_[t - 1].bytes = encodeTrack(t);
  return *this;
}

G64Builder &G64Builder::secondCopy(unsigned track, unsigned sector) {
  // The sector once more, its data inverted, from an encoding of the same
  // track where every sector takes the same number of whole bytes.
  G64Builder copy(*this);
  for (std::size_t i = 0; i < 256; ++i)
    copy.d64_[offsetOf(track, sector) + i] =
        static_cast<std::uint8_t>(~copy.d64_[offsetOf(track, sector) + i]);
  std::vector<std::uint8_t> other = copy.encodeTrack(track);
  // Relies on whole-byte syncs and no dropped header on this track: 5 + 10 + 9 + 5 + 325 + 8 = 362
  // bytes a sector, so sector 2 starts at byte 724.
  std::size_t perSector = other.size() / sectorsOn(track);
  auto first = other.begin() + static_cast<std::ptrdiff_t>(perSector * sector);
  std::vector<std::uint8_t> &bytes = data_.at(track - 1).bytes;
  bytes.insert(bytes.end(), first,
               first + static_cast<std::ptrdiff_t>(perSector));
  return *this;
}

// bytes must not exceed the track's length. On an otherwise unchanged track, 1000 falls within
// sector 2, whose block is then split between the track's end and its start.
G64Builder &G64Builder::rotate(unsigned track, std::size_t bytes) {
  std::vector<std::uint8_t> &data = data_.at(track - 1).bytes;
  std::rotate(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(bytes),
              data.end());
  return *this;
}

G64Builder &G64Builder::shiftBits(unsigned track, unsigned bits) {
  std::vector<std::uint8_t> &data = data_.at(track - 1).bytes;
  BitWriter w;
  // For 3 bits this writes 101; the track grows by one byte, whose last 5 bits are zero.
  w.bits(0x55, bits); // a few gap bits in front
  for (std::uint8_t b : data)
    w.byte(b);
  data = w.take();
  return *this;
}

G64Builder &G64Builder::trackOffset(unsigned track, std::uint32_t offset) {
  // Changes only the table entry; build still puts the track in its usual place.
  data_.at(track - 1).offset = offset;
  return *this;
}

G64Builder &G64Builder::trackLength(unsigned track, std::uint16_t length) {
  // Changes only the length stated before the track, not the bytes written.
  data_.at(track - 1).length = length;
  return *this;
}

G64Builder &G64Builder::trackCount(std::uint8_t count) {
  trackCount_ = count;
  return *this;
}

std::vector<std::uint8_t> G64Builder::build() const {
  const std::string signature = "GCR-1541";
  std::vector<std::uint8_t> out(signature.begin(), signature.end());
  out.push_back(0); // version
  out.push_back(trackCount_.value_or(HalfTracks));
  put16(out, MaxTrackSize);
  std::size_t table = out.size();
  out.resize(table + 8 * HalfTracks, 0); // offsets, then speed zones
  for (unsigned t = 1; t <= tracks_; ++t) {
    const Track &track = data_[t - 1];
    std::uint32_t at = static_cast<std::uint32_t>(out.size());
    // Whole tracks take every second entry: track 18 uses entry 34, and the half tracks between
    // keep offset 0. The offset points at the length word, not at the track's first byte.
    set32(out, table + 4 * 2 * (t - 1), track.offset.value_or(at));
    std::uint16_t length =
        track.length.value_or(static_cast<std::uint16_t>(track.bytes.size()));
    put16(out, length);
    out.insert(out.end(), track.bytes.begin(), track.bytes.end());
  }
  return out;
}

} // namespace tvx::test
