// Turns a D64 image into a G64 file, GCR-encoding each sector as a 1541
// writes it, and damages the result on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::test {

class G64Builder {
public:
  /// The tracks of `d64`: 35, 40 or 42 by its length, each sector a sync,
  /// a header block, a gap, a sync, a data block and a gap.
  explicit G64Builder(const std::vector<std::uint8_t> &d64);

  /// Leaves out the sector's header block: the sector is missing.
  G64Builder &dropSector(unsigned track, unsigned sector);
  /// Writes a data block with a wrong checksum: still read.
  G64Builder &badChecksum(unsigned track, unsigned sector);
  /// Puts a code that stands for no nibble into the data block: missing.
  G64Builder &damageData(unsigned track, unsigned sector);
  /// Adds a second header for the sector, with other data, after the rest
  /// of the track: the first is the one read.
  G64Builder &secondCopy(unsigned track, unsigned sector);
  /// Turns the track round by `bytes`, so that blocks run past its end.
  G64Builder &rotate(unsigned track, std::size_t bytes);
  /// A header block that names another track: the sector is missing.
  G64Builder &otherTrackInHeader(unsigned track, unsigned sector);
  /// A data block with a mark other than 07: the sector is missing.
  G64Builder &wrongDataMark(unsigned track, unsigned sector);
  /// Syncs of `ones` 1 bits after a 0 bit on every track, in place of the
  /// 40 a drive writes; then the blocks no longer start on whole bytes.
  G64Builder &syncBits(unsigned ones);
  /// Shifts the whole track by a few bits: syncs are found bit by bit.
  G64Builder &shiftBits(unsigned track, unsigned bits);

  /// Overrides, applied as the file is laid out: the table entry of a
  /// track, its length field, and the count of half-track entries.
  G64Builder &trackOffset(unsigned track, std::uint32_t offset);
  G64Builder &trackLength(unsigned track, std::uint16_t length);
  G64Builder &trackCount(std::uint8_t count);

  std::vector<std::uint8_t> build() const;

private:
  struct Track {
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint16_t> length;
  };
  std::vector<std::uint8_t> encodeTrack(unsigned track) const;
  using SectorList = std::vector<std::pair<unsigned, unsigned>>;
  /// Puts the sector on `list` and encodes its track again.
  G64Builder &mark(SectorList &list, unsigned track, unsigned sector);

  std::vector<std::uint8_t> d64_;
  unsigned tracks_;
  std::vector<Track> data_; // index 0 is track 1
  SectorList dropped_, badSums_, damaged_, otherTrack_, wrongMark_;
  std::optional<unsigned> syncOnes_;
  std::optional<std::uint8_t> trackCount_;
};

} // namespace tvx::test
