// Read-only access to a D64 image: sector positions on the 1541 layout and
// byte reads that give 0 past the end of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tvx {

inline constexpr std::size_t SectorSize = 256;
inline constexpr unsigned HighestTrack = 40;

using SectorBytes = std::array<std::uint8_t, SectorSize>;

/// Sectors a track holds on a 1541 disk (tracks 36-40 are those of
/// 40-track images); 0 for a track the layout does not have.
constexpr unsigned sectorsOnTrack(unsigned track) {
  if (track < 1 || track > HighestTrack)
    return 0;
  if (track <= 17)
    return 21;
  if (track <= 24)
    return 19;
  if (track <= 30)
    return 18;
  return 17;
}

/// File offset of a sector's first byte. A track or sector that the layout
/// does not hold has no position: callers read it like a sector that lies
/// beyond the end of the image, all zero.
constexpr std::optional<std::uint64_t> sectorOffset(unsigned track,
                                                    unsigned sector) {
  if (sector >= sectorsOnTrack(track))
    return std::nullopt;
  std::uint64_t sectorsBefore = 0;
  for (unsigned t = 1; t < track; ++t)
    sectorsBefore += sectorsOnTrack(t);
  return (sectorsBefore + sector) * SectorSize;
}

inline constexpr unsigned HeaderTrack = 18;
inline constexpr unsigned HeaderSector = 0;
inline constexpr std::uint64_t HeaderSectorOffset = 91392;

static_assert(sectorOffset(HeaderTrack, HeaderSector) == HeaderSectorOffset);
static_assert(sectorOffset(17, 0) == 86016);
static_assert(sectorOffset(25, 0) == 125440);
static_assert(sectorOffset(26, 0) == 130048);
static_assert(sectorOffset(35, 16) == 174592);
static_assert(sectorOffset(40, 16) == 196352);
static_assert(!sectorOffset(18, 19) && !sectorOffset(0, 0) &&
              !sectorOffset(41, 0));

/// The two bytes at the start of a sector that name the next one in a chain.
struct SectorLink {
  std::uint8_t track = 0;
  std::uint8_t sector = 0;
  friend bool operator==(const SectorLink &, const SectorLink &) = default;
};

inline constexpr std::size_t LinkTrackOffset = 0;
inline constexpr std::size_t LinkSectorOffset = 1;

constexpr SectorLink sectorLinkOf(std::span<const std::uint8_t, SectorSize> s) {
  return {s[LinkTrackOffset], s[LinkSectorOffset]};
}

/// Where the image's bytes come from. readAt fills `out` from `offset` on and
/// returns how many bytes the file had there (fewer at its end); it throws
/// RunFailure when the operating system reports an error.
class ImageSource {
public:
  virtual ~ImageSource() = default;
  virtual std::size_t readAt(std::uint64_t offset,
                             std::span<std::uint8_t> out) = 0;
  /// Closes the file, throwing RunFailure when that fails.
  virtual void close() {}
};

/// An image held in memory: for tests, benchmarks and fuzzing.
class MemoryImageSource final : public ImageSource {
public:
  explicit MemoryImageSource(std::vector<std::uint8_t> bytes)
      : bytes_(std::move(bytes)) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override;

private:
  std::vector<std::uint8_t> bytes_;
};

/// The open image. Reads go a sector at a time: one positioned read for the
/// 256-byte block in hand, never a read of the whole file.
class DiskImage {
public:
  explicit DiskImage(std::unique_ptr<ImageSource> source);

  /// The 256 bytes from a sector start; bytes past the end of the file are 0,
  /// and a sector without a position (std::nullopt) is all zero, even after
  /// close(). A read of a position after close() throws RunFailure.
  const SectorBytes &readSector(std::optional<std::uint64_t> sectorStart);

  /// Closes the file once; later calls do nothing.
  void close();

private:
  std::unique_ptr<ImageSource> source_;
  std::optional<std::uint64_t> cachedBlock_;
  SectorBytes cache_{};
  static constexpr SectorBytes Zeros{};
};

} // namespace tvx
