// Header sector decoding.
#include "image/disk_header.h"

#include "base/ascii.h"
#include "image/petscii.h"

namespace tvx {

// Turns a header sector into a DiskHeader, taking offsets and count runs from the disk's layout.
// readDiskHeader reads the sector, decodeDiskHeader takes its link, texts and the counts held
// there, and readDiskHeader then adds the runs of other sectors. The two loops test run.sector in
// opposite ways, so each run is counted once.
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

unsigned countFreeBlocks(const FreeCountRun &run,
                         std::span<const std::uint8_t, SectorSize> sector) {
  unsigned free = 0;
  for (unsigned track = run.firstTrack; track <= run.lastTrack; ++track) {
    // On a D64, track 17 is byte 4 + 4 * 16 = 68; a leftOut of 0 matches no track, as runs start
    // at 1 or later.
    if (track != run.leftOut)
      free += sector[run.firstOffset + run.stride * (track - run.firstTrack)];
  }
  return free;
}

DiskHeader decodeDiskHeader(std::span<const std::uint8_t, SectorSize> sector,
                            const DiskLayout &layout) {
  const HeaderFields &fields = layout.fields();
  DiskHeader header;
  header.firstDirectory = sectorLinkOf(sector);
  unsigned free = 0;
  // On a D81 both runs lie in other sectors, so this sum stays 0.
  for (const FreeCountRun &run : layout.freeCounts())
    if (run.sector == layout.headerSector())
      free += countFreeBlocks(run, sector);
  header.freeBlocks = free;
  header.diskName =
      translateField(sector.subspan(fields.nameOffset, DiskNameLength), true);
  header.diskId =
      translateField(sector.subspan(fields.idOffset, DiskIdLength), true);
  header.dosType = translateField(
      sector.subspan(fields.dosTypeOffset, DosTypeLength), false);
  return header;
}

DiskHeader readDiskHeader(DiskImage &image) {
  const DiskLayout &layout = image.layout();
  // A copy: the counts of other sectors are read through the same buffer.
  const SectorBytes sector = image.readSector(layout.headerSector());
  DiskHeader header = decodeDiskHeader(sector, layout);
  // Holds a value even when no run matched, as decodeDiskHeader stores its sum regardless.
  unsigned free = *header.freeBlocks;
  for (const FreeCountRun &run : layout.freeCounts())
    if (run.sector != layout.headerSector())
      free += countFreeBlocks(run, image.readSector(run.sector));
  header.freeBlocks = free;
  return header;
}

} // namespace tvx
