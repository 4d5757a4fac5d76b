// What each kind of disk is, in one table apiece: its tracks and their
// sectors, where its header lies and what it holds, and which bytes count
// its free blocks. Everything that reads a disk asks its layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tvx {

inline constexpr std::size_t SectorSize = 256;

/// The two bytes at the start of a sector that name the next one in a chain.
struct SectorLink {
  std::uint8_t track = 0;
  std::uint8_t sector = 0;
  friend bool operator==(const SectorLink &, const SectorLink &) = default;
};

/// Tracks up to `lastTrack` (from the zone before) have `sectors` each.
struct Zone {
  unsigned lastTrack;
  unsigned sectors;
};

/// Where the header sector holds its texts.
struct HeaderFields {
  std::size_t nameOffset;    // 16 bytes
  std::size_t idOffset;      // the ID and the byte after it
  std::size_t dosTypeOffset; // 2 bytes
};

/// One run of free-sector counts: track t's count is the byte at
/// firstOffset + stride * (t - firstTrack) of `sector`, for tracks
/// firstTrack to lastTrack, leaving out `leftOut` (the directory's track).
struct FreeCountRun {
  SectorLink sector;
  std::size_t firstOffset;
  std::size_t stride;
  unsigned firstTrack;
  unsigned lastTrack;
  unsigned leftOut; // 0: none left out
};

inline constexpr unsigned MaxTracks = 80;

class DiskLayout {
public:
  constexpr DiskLayout(std::string_view kind, std::span<const Zone> zones,
                       SectorLink header, HeaderFields fields,
                       std::span<const FreeCountRun> freeCounts)
      : kind_(kind), header_(header), fields_(fields), freeCounts_(freeCounts) {
    unsigned track = 1;
    std::uint32_t start = 0;
    for (const Zone &zone : zones) {
      for (; track <= zone.lastTrack && track <= MaxTracks; ++track) {
        sectors_[track] = zone.sectors;
        trackStart_[track] = start;
        start += zone.sectors;
      }
    }
    highestTrack_ = track - 1;
  }

  std::string_view kind() const { return kind_; }
  constexpr unsigned highestTrack() const { return highestTrack_; }

  /// Sectors the track holds; 0 for a track this kind does not have.
  constexpr unsigned sectorsOnTrack(unsigned track) const {
    return track <= MaxTracks ? sectors_[track] : 0;
  }

  /// File offset of a sector's first byte. A track or sector that this
  /// kind does not hold has no position: it reads like a sector beyond the
  /// end of the image, all zero.
  constexpr std::optional<std::uint64_t> sectorOffset(unsigned track,
                                                      unsigned sector) const {
    if (sector >= sectorsOnTrack(track))
      return std::nullopt;
    return (std::uint64_t{trackStart_[track]} + sector) * SectorSize;
  }

  /// Sectors in all, the size of an image without error bytes.
  constexpr std::uint64_t sectorCount() const {
    return trackStart_[highestTrack_] + sectors_[highestTrack_];
  }

  SectorLink headerSector() const { return header_; }
  const HeaderFields &fields() const { return fields_; }
  std::span<const FreeCountRun> freeCounts() const { return freeCounts_; }

private:
  std::string_view kind_;
  SectorLink header_;
  HeaderFields fields_;
  std::span<const FreeCountRun> freeCounts_;
  unsigned highestTrack_ = 0;
  std::array<unsigned, MaxTracks + 1> sectors_{};
  std::array<std::uint32_t, MaxTracks + 1> trackStart_{};
};

namespace layouts {

// The 1541's zones; tracks 36-40 are those of 40-track images and have
// their positions in every D64, whatever its length.
inline constexpr Zone D64Zones[] = {{17, 21}, {24, 19}, {30, 18}, {40, 17}};
// The 1571's second side repeats the first side's zones, after track 35.
inline constexpr Zone D71Zones[] = {{17, 21}, {24, 19}, {30, 18}, {35, 17},
                                    {52, 21}, {59, 19}, {65, 18}, {70, 17}};
inline constexpr Zone D81Zones[] = {{80, 40}};
// A GCR image holds tracks up to 42, the last two as short as track 35.
inline constexpr Zone G64Zones[] = {{17, 21}, {24, 19}, {30, 18}, {42, 17}};

inline constexpr SectorLink CbmHeaderSector{18, 0};
inline constexpr SectorLink D81HeaderSector{40, 0};

inline constexpr HeaderFields CbmFields{144, 162, 165};
inline constexpr HeaderFields D81Fields{0x04, 0x16, 0x19};

// Tracks 1-35 in the header sector, 4 bytes each; track 18 holds the
// directory and is never counted.
inline constexpr FreeCountRun D64Counts[] = {
    {CbmHeaderSector, 4, 4, 1, 35, 18}};
// Then side two's counts, one byte each from 0xDD, leaving out track 53,
// the second side's BAM track, as a 1571 counts them.
inline constexpr FreeCountRun D71Counts[] = {
    {CbmHeaderSector, 4, 4, 1, 35, 18}, {CbmHeaderSector, 0xDD, 1, 36, 70, 53}};
// Six bytes a track from 0x10 in the two BAM sectors, leaving out 40.
inline constexpr FreeCountRun D81Counts[] = {{{40, 1}, 0x10, 6, 1, 40, 40},
                                             {{40, 2}, 0x10, 6, 41, 80, 0}};

} // namespace layouts

inline constexpr DiskLayout D64Layout{"D64", layouts::D64Zones,
                                      layouts::CbmHeaderSector,
                                      layouts::CbmFields, layouts::D64Counts};
inline constexpr DiskLayout D71Layout{"D71", layouts::D71Zones,
                                      layouts::CbmHeaderSector,
                                      layouts::CbmFields, layouts::D71Counts};
inline constexpr DiskLayout D81Layout{"D81", layouts::D81Zones,
                                      layouts::D81HeaderSector,
                                      layouts::D81Fields, layouts::D81Counts};
inline constexpr DiskLayout G64Layout{"G64", layouts::G64Zones,
                                      layouts::CbmHeaderSector,
                                      layouts::CbmFields, layouts::D64Counts};

inline constexpr std::uint64_t HeaderSectorOffset = 91392;

static_assert(D64Layout.sectorOffset(18, 0) == HeaderSectorOffset);
static_assert(D64Layout.sectorOffset(17, 0) == 86016);
static_assert(D64Layout.sectorOffset(25, 0) == 125440);
static_assert(D64Layout.sectorOffset(26, 0) == 130048);
static_assert(D64Layout.sectorOffset(35, 16) == 174592);
static_assert(D64Layout.sectorOffset(40, 16) == 196352);
static_assert(!D64Layout.sectorOffset(18, 19) &&
              !D64Layout.sectorOffset(0, 0) && !D64Layout.sectorOffset(41, 0));
static_assert(D64Layout.sectorCount() * SectorSize == 196608);
// Side two starts right after track 35, and the image ends after track 70.
static_assert(D71Layout.sectorOffset(36, 0) == 174848);
static_assert(D71Layout.sectorOffset(53, 0) == 174848 + 357 * 256);
static_assert(D71Layout.sectorCount() * SectorSize == 349696);
static_assert(!D71Layout.sectorOffset(71, 0) &&
              !D71Layout.sectorOffset(36, 21));
static_assert(D81Layout.sectorOffset(40, 0) == 399360);
static_assert(D81Layout.sectorCount() * SectorSize == 819200);
static_assert(!D81Layout.sectorOffset(81, 0) && !D81Layout.sectorOffset(1, 40));
static_assert(G64Layout.sectorOffset(42, 16) &&
              !G64Layout.sectorOffset(43, 0) &&
              !G64Layout.sectorOffset(42, 17));

} // namespace tvx
