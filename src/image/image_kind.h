// What a file holds, decided once from its content and never from its
// name: the signatures at its start, then its length.
#pragma once

#include "image/disk_layout.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tvx {

/// Enough of a file's start for every signature.
inline constexpr std::size_t SignatureLength = 8;
/// An X64 image's header, which is skipped unread.
inline constexpr std::uint64_t X64HeaderSize = 64;

enum class ImageShape {
  Gzip, // a gzip file: its content is read as a file is
  Zip,  // a zip archive, an empty one included
  G64,  // GCR tracks of a 1541 disk
  X64,  // an image after its header
  Plain // sectors one after another: a D64, D71 or D81 by its length
};

/// The shape of a file by the bytes at its start (fewer where it is short).
ImageShape shapeOf(std::span<const std::uint8_t> start);

/// The layout of sectors one after another: a D71 or D81 by their lengths
/// (with or without error bytes); every other length is a D64.
const DiskLayout &layoutForLength(std::uint64_t length);

/// Whether `length` is that of a D64 (35, 40 or 42 tracks, with or without
/// error bytes), a D71 or a D81: what makes a zip member an image.
bool isImageLength(std::uint64_t length);

} // namespace tvx
