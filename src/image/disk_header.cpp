// Header sector decoding.
#include "image/disk_header.h"

#include "base/ascii.h"
#include "image/petscii.h"

namespace tvx {
namespace {

/// Translates a text field. With `shiftedSpaceIsBlank` the fill byte 0xA0
/// shows as a blank; otherwise it vanishes like any byte without a rule.
std::string translateField(std::span<const std::uint8_t> bytes,
                           bool shiftedSpaceIsBlank) {
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (shiftedSpaceIsBlank && byte == ShiftedSpace) {
      text.push_back(Blank);
      continue;
    }
    if (auto c = translatePetscii(byte))
      text.push_back(static_cast<char>(*c));
  }
  return text;
}

} // namespace

DiskHeader decodeDiskHeader(std::span<const std::uint8_t, SectorSize> sector) {
  DiskHeader header;
  header.firstDirectory = sectorLinkOf(sector);
  for (std::size_t offset = BamFirstEntryOffset; offset <= BamLastCountedOffset;
       offset += BamEntrySize) {
    if (offset != BamDirectoryTrackOffset)
      header.freeBlocks += sector[offset];
  }
  header.diskName =
      translateField(sector.subspan(DiskNameOffset, DiskNameLength), true);
  header.diskId =
      translateField(sector.subspan(DiskIdOffset, DiskIdLength), true);
  header.dosType =
      translateField(sector.subspan(DosTypeOffset, DosTypeLength), false);
  return header;
}

DiskHeader readDiskHeader(DiskImage &image) {
  return decodeDiskHeader(image.readSector(HeaderSectorOffset));
}

} // namespace tvx
