// A G64 file, the GCR bits of each track of a 1541 disk, decoded into the
// sectors of a D64 of tracks 1 to 42.
#pragma once

#include "image/disk_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tvx {

/// Whether a file's first bytes are a G64's: "GCR-1541".
bool isG64(std::span<const std::uint8_t> start);

/// The sectors of one track, each either decoded or missing.
using TrackSectors = std::array<std::optional<SectorBytes>, 21>;

/// Decodes the GCR bits of one track, a circle that a block may run round.
/// Sector S is the data block after the next sync following the first
/// header block (08, checksum, S, track, ID2, ID1) with this track and a
/// sector below `sectors`; its data must decode to 07 and 256 bytes, or the
/// sector is missing. Checksums are not looked at.
TrackSectors decodeGcrTrack(std::span<const std::uint8_t> bits, unsigned track,
                            unsigned sectors);

/// The G64 file as the bytes of a D64 of tracks 1 to 42 (G64Layout): each
/// track read and decoded the first time one of its sectors is read; a
/// missing sector reads as zeros. Full track t is entry 2(t-1) of the track
/// table, which has as many entries as the header's count; an entry of 0,
/// or an entry, a length field or data beyond the file, means no track;
/// data that runs past the file's end is cut there.
class G64Source final : public ByteSource {
public:
  explicit G64Source(std::unique_ptr<ByteSource> file);
  /// A G64 file held in memory.
  explicit G64Source(std::vector<std::uint8_t> file);

  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override;
  std::uint64_t size() override;
  void close() override { file_->close(); }

private:
  const TrackSectors &track(unsigned number);
  ByteBuffer trackData(unsigned number);

  std::unique_ptr<ByteSource> file_;
  unsigned lastTrack_ = 1; // that of the last sector read
  // Held apart, so that the tracks never read take no room.
  std::array<std::unique_ptr<TrackSectors>, MaxTracks + 1> tracks_;
};

} // namespace tvx
