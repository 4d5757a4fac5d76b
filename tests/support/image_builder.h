// Builds D64 images byte by byte for tests, in the way yaml2obj builds
// object files: named setters for the parts, setByte for damage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::test {

struct TrackSector {
  std::uint8_t track;
  std::uint8_t sector;
};

class D64Builder {
public:
  static constexpr std::size_t StandardSize = 174848;

  /// A freshly formatted 35-track disk: BAM with every sector free but
  /// 18/0 and 18/1, name "BLANK", ID "00", DOS type "2A", an empty
  /// directory sector 18/1 that ends the chain.
  D64Builder();

  /// Test-side layout of the 1541, written independently of the program.
  static std::size_t offsetOf(unsigned track, unsigned sector);
  static unsigned sectorsOnTrack(unsigned track);

  /// Name bytes as PETSCII (ASCII capitals are the same); filled with 0xA0.
  D64Builder &diskName(std::string_view petscii);
  D64Builder &diskId(std::string_view twoBytes);
  D64Builder &dosType(std::string_view twoBytes);
  /// The free count of one track's BAM entry.
  D64Builder &freeCount(unsigned track, std::uint8_t count);

  /// Adds a file in the next free directory slot, growing the directory
  /// chain on track 18 in the drive's order (18/1, 18/4, 18/7, ...).
  D64Builder &addFile(std::string_view petsciiName, std::uint8_t type,
                      std::uint16_t blocks);
  /// Adds `count` files named FILE1, FILE2, ... of type PRG.
  D64Builder &addFiles(unsigned count);

  /// Every setter throws std::out_of_range for a byte past the image's end.
  /// Sets the link bytes at the start of a sector.
  D64Builder &link(TrackSector from, TrackSector to);
  D64Builder &setByte(std::size_t offset, std::uint8_t value);
  D64Builder &setBytes(std::size_t offset, std::string_view bytes);
  D64Builder &truncate(std::size_t size);
  D64Builder &resize(std::size_t size);

  /// File offset of directory slot `index` (0-based over the whole chain as
  /// addFile lays it out).
  static std::size_t slotOffset(unsigned index);
  static TrackSector directorySector(unsigned sectorIndex);

  const std::vector<std::uint8_t> &bytes() const { return bytes_; }
  void writeTo(const std::string &path) const;

private:
  std::vector<std::uint8_t> bytes_;
  unsigned files_ = 0;
};

} // namespace tvx::test
