// The header sector (track 18, sector 0): first directory link, free blocks,
// disk name, ID and DOS type.
#pragma once

#include "image/disk_image.h"

#include <cstddef>
#include <span>
#include <string>

namespace tvx {

inline constexpr std::size_t BamFirstEntryOffset = 4; // track 1
inline constexpr std::size_t BamEntrySize = 4;
inline constexpr std::size_t BamLastCountedOffset =
    143; // entries of tracks 1-35
inline constexpr std::size_t BamDirectoryTrackOffset =
    72; // track 18, never counted
inline constexpr std::size_t DiskNameOffset = 144;
inline constexpr std::size_t DiskNameLength = 16;
inline constexpr std::size_t DiskIdOffset = 162;
inline constexpr std::size_t DiskIdLength = 3; // the ID and the byte after it
inline constexpr std::size_t DosTypeOffset = 165;
inline constexpr std::size_t DosTypeLength = 2;

struct DiskHeader {
  SectorLink firstDirectory;
  unsigned freeBlocks = 0; // 0 to 8670
  std::string diskName;    // code page 437, 0 to 16 characters
  std::string diskId;      // 0 to 3
  std::string dosType;     // 0 to 2
};

/// Decodes a header sector. Nothing is validated: any bytes give a header.
DiskHeader decodeDiskHeader(std::span<const std::uint8_t, SectorSize> sector);

/// Reads the header sector, one read that every field comes from; the
/// header is decoded whole before its first line is printed.
DiskHeader readDiskHeader(DiskImage &image);

} // namespace tvx
