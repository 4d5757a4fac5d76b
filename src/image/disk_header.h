// The header sector: first directory link, disk name, ID and DOS type, and
// the free blocks that the block availability map counts.
#pragma once

#include "image/disk_image.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tvx {

inline constexpr std::size_t DiskNameLength = 16;
inline constexpr std::size_t DiskIdLength = 3; // the ID and the byte after it
inline constexpr std::size_t DosTypeLength = 2;

/// What the header line and the free-block line show.
struct DiskHeader {
  SectorLink firstDirectory;
  /// Up to 39015 (an 8250's 153 tracks of 255); none on a tape, which has
  /// no free blocks.
  std::optional<unsigned> freeBlocks = 0;
  std::string diskName; // code page 437, 0 to 16 characters (24 on a tape)
  std::string diskId;   // 0 to 3
  std::string dosType;  // 0 to 2
  /// False on a tape, which has no ID and no DOS type.
  bool hasId = true;
};

/// Decodes a header sector by `layout`'s offsets: the first link, the
/// texts, and the free counts that lie in this sector. Nothing is
/// validated: any bytes give a header.
DiskHeader decodeDiskHeader(std::span<const std::uint8_t, SectorSize> sector,
                            const DiskLayout &layout);

/// The free counts of one run, taken from its sector.
unsigned countFreeBlocks(const FreeCountRun &run,
                         std::span<const std::uint8_t, SectorSize> sector);

/// Reads the header sector and every sector whose counts the layout adds
/// up; the header is decoded whole before its first line is printed.
DiskHeader readDiskHeader(DiskImage &image);

/// Translates a text field of a header. With `shiftedSpaceIsBlank` the fill
/// byte 0xA0 shows as a blank; otherwise it vanishes like any byte without
/// a rule.
std::string translateField(std::span<const std::uint8_t> bytes,
                           bool shiftedSpaceIsBlank);

} // namespace tvx
