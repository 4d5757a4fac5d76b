// Read-only access to a disk image: sectors by the positions of its kind's
// layout, read from a source of bytes that gives 0 past its end.
#pragma once

#include "base/byte_source.h"
#include "image/disk_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tvx {

using SectorBytes = std::array<std::uint8_t, SectorSize>;

/// The 1541's layout, which a D64 has, by the names the directory walk of a
/// D64 has always used.
inline constexpr unsigned HighestTrack = D64Layout.highestTrack();
constexpr unsigned sectorsOnTrack(unsigned track) {
  return D64Layout.sectorsOnTrack(track);
}
/// File offset of a D64 sector's first byte; none for a track or sector
/// that the layout does not hold.
constexpr std::optional<std::uint64_t> sectorOffset(unsigned track,
                                                    unsigned sector) {
  return D64Layout.sectorOffset(track, sector);
}

inline constexpr std::size_t LinkTrackOffset = 0;
inline constexpr std::size_t LinkSectorOffset = 1;

constexpr SectorLink sectorLinkOf(std::span<const std::uint8_t, SectorSize> s) {
  return {s[LinkTrackOffset], s[LinkSectorOffset]};
}

/// The open image. Reads go a sector at a time: one positioned read for the
/// 256-byte block in hand, never a read of the whole file.
class DiskImage {
public:
  explicit DiskImage(std::unique_ptr<ByteSource> source,
                     const DiskLayout &layout = D64Layout);

  const DiskLayout &layout() const { return *layout_; }

  /// The sector at `link` on this image's layout; one that the layout does
  /// not hold reads as all zero.
  const SectorBytes &readSector(SectorLink link) {
    return readSector(layout_->sectorOffset(link.track, link.sector));
  }

  /// The 256 bytes from a sector start; bytes past the end of the file are 0,
  /// and a sector without a position (std::nullopt) is all zero, even after
  /// close(). A read of a position after close() throws RunFailure.
  const SectorBytes &readSector(std::optional<std::uint64_t> sectorStart);

  /// Closes the file once; later calls do nothing.
  void close();

private:
  std::unique_ptr<ByteSource> source_;
  const DiskLayout *layout_;
  std::optional<std::uint64_t> cachedBlock_;
  SectorBytes cache_{};
  static constexpr SectorBytes Zeros{};
};

} // namespace tvx
