// What each kind of disk is, in one record apiece: its tracks and their
// sectors, where its header lies and what it holds, where its directory
// starts, and which bytes count its free blocks. Everything that reads a
// disk asks its layout.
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

/// The most tracks a kind has: an 8250's two sides of 77.
inline constexpr unsigned MaxTracks = 154;

/// One kind of disk as it is written down: its zones, its header sector
/// and fields, where its directory starts and which bytes count its free
/// blocks.
struct LayoutParts {
  std::span<const Zone> zones;
  SectorLink header;
  HeaderFields fields;
  /// The first directory sector, where the drive reads it whatever the
  /// header's link says; none where the header's link leads to it.
  std::optional<SectorLink> directory;
  std::span<const FreeCountRun> freeCounts;
};

/// A kind's layout with its track table worked out, at compile time.
class DiskLayout {
public:
  constexpr explicit DiskLayout(const LayoutParts &parts)
      : header_(parts.header), fields_(parts.fields),
        directory_(parts.directory), freeCounts_(parts.freeCounts) {
    unsigned track = 1;
    std::uint32_t start = 0;
    for (const Zone &zone : parts.zones) {
      for (; track <= zone.lastTrack && track <= MaxTracks; ++track) {
        sectors_[track] = zone.sectors;
        trackStart_[track] = start;
        start += zone.sectors;
      }
    }
    highestTrack_ = track - 1;
  }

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

  constexpr SectorLink headerSector() const { return header_; }
  constexpr const HeaderFields &fields() const { return fields_; }
  constexpr std::span<const FreeCountRun> freeCounts() const {
    return freeCounts_;
  }
  /// Where the directory starts on a disk whose header links to `link`.
  constexpr SectorLink directoryStart(SectorLink link) const {
    return directory_.value_or(link);
  }

private:
  SectorLink header_;
  HeaderFields fields_;
  std::optional<SectorLink> directory_;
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
// The 8050's 77 tracks; the 8250's second side repeats them after track 77.
inline constexpr Zone D80Zones[] = {{39, 29}, {53, 27}, {64, 25}, {77, 23}};
inline constexpr Zone D82Zones[] = {{39, 29},  {53, 27},  {64, 25},  {77, 23},
                                    {116, 29}, {130, 27}, {141, 25}, {154, 23}};

inline constexpr SectorLink CbmHeaderSector{18, 0};
inline constexpr SectorLink D81HeaderSector{40, 0};
inline constexpr SectorLink PetHeaderSector{39, 0};
// The 8050's header links to its BAM; the directory is where the drive
// reads it, after the header.
inline constexpr SectorLink PetDirectory{39, 1};

inline constexpr HeaderFields CbmFields{144, 162, 165};
inline constexpr HeaderFields D81Fields{0x04, 0x16, 0x19};
inline constexpr HeaderFields PetFields{0x06, 0x18, 0x1B};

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
// Five bytes a track from byte 6 of each BAM sector on track 38, fifty
// tracks a sector; track 39, the directory's, is left out.
inline constexpr std::size_t PetBamEntries = 6;
inline constexpr std::size_t PetBamEntrySize = 5;
inline constexpr FreeCountRun D80Counts[] = {
    {{38, 0}, PetBamEntries, PetBamEntrySize, 1, 50, 39},
    {{38, 3}, PetBamEntries, PetBamEntrySize, 51, 77, 0}};
inline constexpr FreeCountRun D82Counts[] = {
    {{38, 0}, PetBamEntries, PetBamEntrySize, 1, 50, 39},
    {{38, 3}, PetBamEntries, PetBamEntrySize, 51, 100, 0},
    {{38, 6}, PetBamEntries, PetBamEntrySize, 101, 150, 0},
    {{38, 9}, PetBamEntries, PetBamEntrySize, 151, 154, 0}};

} // namespace layouts

inline constexpr DiskLayout D64Layout{{.zones = layouts::D64Zones,
                                       .header = layouts::CbmHeaderSector,
                                       .fields = layouts::CbmFields,
                                       .directory = std::nullopt,
                                       .freeCounts = layouts::D64Counts}};
inline constexpr DiskLayout D71Layout{{.zones = layouts::D71Zones,
                                       .header = layouts::CbmHeaderSector,
                                       .fields = layouts::CbmFields,
                                       .directory = std::nullopt,
                                       .freeCounts = layouts::D71Counts}};
inline constexpr DiskLayout D81Layout{{.zones = layouts::D81Zones,
                                       .header = layouts::D81HeaderSector,
                                       .fields = layouts::D81Fields,
                                       .directory = std::nullopt,
                                       .freeCounts = layouts::D81Counts}};
inline constexpr DiskLayout G64Layout{{.zones = layouts::G64Zones,
                                       .header = layouts::CbmHeaderSector,
                                       .fields = layouts::CbmFields,
                                       .directory = std::nullopt,
                                       .freeCounts = layouts::D64Counts}};
inline constexpr DiskLayout D80Layout{{.zones = layouts::D80Zones,
                                       .header = layouts::PetHeaderSector,
                                       .fields = layouts::PetFields,
                                       .directory = layouts::PetDirectory,
                                       .freeCounts = layouts::D80Counts}};
inline constexpr DiskLayout D82Layout{{.zones = layouts::D82Zones,
                                       .header = layouts::PetHeaderSector,
                                       .fields = layouts::PetFields,
                                       .directory = layouts::PetDirectory,
                                       .freeCounts = layouts::D82Counts}};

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
static_assert(D80Layout.sectorCount() * SectorSize == 533248);
static_assert(D82Layout.sectorCount() * SectorSize == 1066496);
static_assert(D80Layout.sectorOffset(40, 0) == 39 * 29 * SectorSize);
// Side two of an 8250 starts right after track 77.
static_assert(D82Layout.sectorOffset(78, 0) == 533248 &&
              !D82Layout.sectorOffset(78, 29) &&
              !D80Layout.sectorOffset(78, 0) &&
              !D82Layout.sectorOffset(155, 0));
static_assert(G64Layout.sectorOffset(42, 16) &&
              !G64Layout.sectorOffset(43, 0) &&
              !G64Layout.sectorOffset(42, 17));

} // namespace tvx
