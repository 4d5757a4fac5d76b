// The header sector: first directory link, disk name, ID and DOS type, and
// the free blocks that the block availability map counts.
#pragma once

#include "image/disk_image.h"

#include <cstddef>
#include <span>
#include <string>

namespace tvx {

inline constexpr std::size_t DiskNameLength = 16;
inline constexpr std::size_t DiskIdLength = 3; // the ID and the byte after it
inline constexpr std::size_t DosTypeLength = 2;

struct DiskHeader {
  SectorLink firstDirectory;
  unsigned freeBlocks = 0; // 0 to 20145 (a D81's 79 tracks of 255)
  std::string diskName;    // code page 437, 0 to 16 characters
  std::string diskId;      // 0 to 3
  std::string dosType;     // 0 to 2
};

/// Decodes a header sector by `layout`'s offsets: the first link, the
/// texts, and the free counts that lie in this sector. Nothing is
/// validated: any bytes give a header.
DiskHeader decodeDiskHeader(std::span<const std::uint8_t, SectorSize> sector,
                            const DiskLayout &layout = D64Layout);

/// The free counts of one run, taken from its sector.
unsigned countFreeBlocks(const FreeCountRun &run,
                         std::span<const std::uint8_t, SectorSize> sector);

/// Reads the header sector and every sector whose counts the layout adds
/// up; the header is decoded whole before its first line is printed.
DiskHeader readDiskHeader(DiskImage &image);

} // namespace tvx
