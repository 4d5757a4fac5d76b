// Builds disk images byte by byte for tests, in the way yaml2obj builds
// object files: named setters for the parts, setByte for damage. A D64, a
// D71 and a D81 builder share the setters; each knows its own layout,
// written here independently of the program's. D80 and D82 builders make
// the disks of the 8050 and 8250 drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::test {

struct TrackSector {
  std::uint8_t track;
  std::uint8_t sector;
};

/// A kind of disk as the tests know it.
struct TestGeometry {
  struct Zone {
    unsigned lastTrack;
    unsigned sectors;
  };
  std::vector<Zone> zones;
  std::size_t imageSize; // as formatted, without error bytes
  TrackSector header;
  /// The directory's sectors in the order the drive fills them.
  std::vector<TrackSector> directory;
  std::size_t nameOffset;
  std::size_t idOffset;
  std::size_t dosTypeOffset;

  unsigned sectorsOnTrack(unsigned track) const;
  std::size_t offsetOf(unsigned track, unsigned sector) const;
};

/// The setters every kind shares; each returns the builder of its kind.
template <class Self> class DiskBuilder {
public:
  /// Name bytes as PETSCII (ASCII capitals are the same); filled with 0xA0.
  Self &diskName(std::string_view petscii);
  Self &diskId(std::string_view twoBytes);
  Self &dosType(std::string_view twoBytes);

  /// Adds a file in the next free directory slot, growing the directory
  /// chain in the drive's order.
  Self &addFile(std::string_view petsciiName, std::uint8_t type,
                std::uint16_t blocks);
  /// Adds `count` files named FILE1, FILE2, ... of type PRG.
  Self &addFiles(unsigned count);

  /// Sets the link bytes at the start of a sector. Every setter throws
  /// std::out_of_range for a byte past the image's end.
  Self &link(TrackSector from, TrackSector to);
  Self &setByte(std::size_t offset, std::uint8_t value);
  Self &setBytes(std::size_t offset, std::string_view bytes);
  Self &truncate(std::size_t size);
  Self &resize(std::size_t size);

  /// File offset of directory slot `index` (0-based over the whole chain as
  /// addFile lays it out).
  static std::size_t slotOffset(unsigned index);
  static TrackSector directorySector(unsigned sectorIndex);
  static std::size_t offsetOf(unsigned track, unsigned sector) {
    return Self::geometry().offsetOf(track, sector);
  }
  static unsigned sectorsOnTrack(unsigned track) {
    return Self::geometry().sectorsOnTrack(track);
  }

  const std::vector<std::uint8_t> &bytes() const { return bytes_; }
  void writeTo(const std::string &path) const;

protected:
  DiskBuilder();
  std::size_t header(std::size_t offset) const;
  Self &self() { return static_cast<Self &>(*this); }

  std::vector<std::uint8_t> bytes_;
  unsigned files_ = 0;
};

/// A freshly formatted 35-track disk: BAM with every sector free but
/// 18/0 and 18/1, name "BLANK", ID "00", DOS type "2A", an empty
/// directory sector 18/1 that ends the chain.
class D64Builder : public DiskBuilder<D64Builder> {
public:
  static constexpr std::size_t StandardSize = 174848;
  static const TestGeometry &geometry();
  D64Builder();
  /// The free count of one track's BAM entry.
  D64Builder &freeCount(unsigned track, std::uint8_t count);
};

/// The longest directory a 40-track image can hold, 729 sectors: every
/// sector but the header 18/0 chained in order, each holding eight entries
/// that start with `entry` (type, track, sector, name). A link to sector 0
/// would end the walk, so links lead to sector 1 of the next track instead
/// and only 1/0 of the sectors 0 is reached.
D64Builder longestDirectory(std::string_view entry);

/// A freshly formatted double-sided 1571 disk: side one as a D64, side
/// two's counts at 0xDD-0xFF of 18/0 and its bitmap on 53/0, track 53
/// taken by it.
class D71Builder : public DiskBuilder<D71Builder> {
public:
  static const TestGeometry &geometry();
  D71Builder();
  /// The count byte of a track: side one's BAM entry, or side two's byte.
  D71Builder &freeCount(unsigned track, std::uint8_t count);
};

/// A freshly formatted 1581 disk: header 40/0, BAM 40/1 (tracks 1-40) and
/// 40/2 (41-80), the directory from 40/3, track 40's first four sectors
/// taken; name "BLANK", ID "00", DOS type "3D".
class D81Builder : public DiskBuilder<D81Builder> {
public:
  static const TestGeometry &geometry();
  D81Builder();
  /// The count byte of a track's six-byte BAM entry.
  D81Builder &freeCount(unsigned track, std::uint8_t count);
};

/// A freshly formatted disk of an 8050 (one side) or an 8250 (two): header
/// 39/0 linking to the BAM sectors 38/0 and 38/3 (and 38/6 and 38/9 on two
/// sides, fifty tracks a sector), the directory from 39/1; every sector
/// free but those; name "BLANK", ID "00", DOS type "2C".
template <unsigned Sides>
class PetBuilder : public DiskBuilder<PetBuilder<Sides>> {
public:
  static const TestGeometry &geometry();
  PetBuilder();
  /// The count byte of a track's five-byte BAM entry.
  PetBuilder &freeCount(unsigned track, std::uint8_t count);
};
using D80Builder = PetBuilder<1>;
using D82Builder = PetBuilder<2>;

extern template class DiskBuilder<D64Builder>;
extern template class DiskBuilder<D71Builder>;
extern template class DiskBuilder<D81Builder>;
extern template class DiskBuilder<D80Builder>;
extern template class DiskBuilder<D82Builder>;

} // namespace tvx::test
