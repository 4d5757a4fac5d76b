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

inline constexpr std::size_t LinkTrackOffset = 0;
inline constexpr std::size_t LinkSectorOffset = 1;

constexpr SectorLink sectorLinkOf(std::span<const std::uint8_t, SectorSize> s) {
  return {s[LinkTrackOffset], s[LinkSectorOffset]};
}

/// The open image. Reads go a sector at a time: one positioned read for the
/// 256-byte block in hand, never a read of the whole file.
class DiskImage {
public:
  DiskImage(std::unique_ptr<ByteSource> source, const DiskLayout &layout);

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
