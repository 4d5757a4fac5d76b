// Signatures and image lengths.
#include "image/image_kind.h"

#include "archive/signatures.h"
#include "base/starts_with.h"

#include <algorithm>
#include <string_view>

namespace tvx {
namespace {

constexpr std::uint8_t G64Signature[] = {'G', 'C', 'R', '-',
                                         '1', '5', '4', '1'};
constexpr std::uint8_t X64Signature[] = {0x43, 0x15, 0x41, 0x64};

constexpr std::uint64_t D64Lengths[] = {
    174848, 175531, // 35 tracks, and with an error byte a sector
    196608, 197376, // 40 tracks
    205312, 206114, // 42 tracks
};
constexpr std::uint64_t D71Lengths[] = {349696, 351062};
constexpr std::uint64_t D81Lengths[] = {819200, 822400};

template <std::size_t N>
bool isOneOf(std::uint64_t length, const std::uint64_t (&lengths)[N]) {
  return std::find(std::begin(lengths), std::end(lengths), length) !=
         std::end(lengths);
}

static_assert(D64Layout.sectorCount() * SectorSize == 196608 &&
              G64Layout.sectorCount() * SectorSize == 205312 &&
              D71Layout.sectorCount() * SectorSize == D71Lengths[0] &&
              D81Layout.sectorCount() * SectorSize == D81Lengths[0]);

} // namespace

ImageShape shapeOf(std::span<const std::uint8_t> start) {
  if (startsWith(start, GzipSignature))
    return ImageShape::Gzip;
  if (startsWith(start, ZipLocalSignature) ||
      startsWith(start, ZipEndSignature))
    return ImageShape::Zip;
  if (startsWith(start, G64Signature))
    return ImageShape::G64;
  if (startsWith(start, X64Signature))
    return ImageShape::X64;
  return ImageShape::Plain;
}

const DiskLayout &layoutForLength(std::uint64_t length) {
  if (isOneOf(length, D71Lengths))
    return D71Layout;
  if (isOneOf(length, D81Lengths))
    return D81Layout;
  return D64Layout;
}

bool isImageLength(std::uint64_t length) {
  return isOneOf(length, D64Lengths) || isOneOf(length, D71Lengths) ||
         isOneOf(length, D81Lengths);
}

} // namespace tvx
