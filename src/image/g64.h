// A G64 file, the GCR bits of each track of a 1541 disk, decoded into the
// sectors of a D64 of tracks 1 to 42.
#pragma once

#include "image/disk_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tvx {

/// More of a G64 file than this is never read: a real one is under 1 MiB.
inline constexpr std::size_t G64ReadLimit = 2 * 1024 * 1024;

/// The sectors of one track, each either decoded or missing.
using TrackSectors = std::array<std::optional<SectorBytes>, 21>;

/// Decodes the GCR bits of one track, a circle that a block may run round.
/// Sector S is the data block after the next sync following the first
/// header block (08, checksum, S, track, ID2, ID1) with this track and a
/// sector below `sectors`; its data must decode to 07 and 256 bytes, or the
/// sector is missing. Checksums are not looked at.
TrackSectors decodeGcrTrack(std::span<const std::uint8_t> bits, unsigned track,
                            unsigned sectors);

/// The GCR data of full track `track` in a G64 file: none where the track
/// table has no entry for it, the entry is 0, or the entry or its length
/// field lies beyond the file; data running past the end is cut there.
std::span<const std::uint8_t> g64TrackData(std::span<const std::uint8_t> file,
                                           unsigned track);

/// The G64 file as the bytes of a D64 of tracks 1 to 42 (G64Layout): each
/// track decoded the first time one of its sectors is read; a missing
/// sector reads as zeros.
class G64Source final : public ImageSource {
public:
  /// `file` holds at most G64ReadLimit bytes of the file.
  explicit G64Source(std::vector<std::uint8_t> file);
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override;
  std::uint64_t size() override;

private:
  const TrackSectors &track(unsigned number);

  std::vector<std::uint8_t> file_;
  std::array<std::optional<TrackSectors>, MaxTracks + 1> tracks_;
};

} // namespace tvx
