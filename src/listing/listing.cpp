// The phases of a listing, in their order.
#include "listing/listing.h"

#include "console/console_output.h"
#include "console/key_source.h"
#include "console/pager.h"
#include "console/pointer.h"
#include "image/disk_image.h"

namespace tvx {

void printHeaderLines(ConsoleOutput &out, const DiskHeader &header,
                      std::string_view imageName) {
  out.writePiece("Disk image ");
  out.writeHostPiece(imageName);
  out.lineEnd();
  for (const std::string &piece : headerLinePieces(header))
    out.writePiece(piece);
  out.lineEnd();
}

void printFreeBlocksLine(ConsoleOutput &out, const DiskHeader &header) {
  out.writePiece(freeBlocksText(header));
  out.lineEnd();
  out.lineEnd();
}

WalkEnd listDirectory(DiskImage &image, SectorLink first, KeySource &keys,
                      ListingPager &pager, ConsoleOutput &out) {
  std::string lastTypeText;
  DirectoryChain chain(first);
  while (std::optional<SectorLink> at = chain.current()) {
    switch (pollEscape(keys)) {
    case EscapeCheck::Escape:
      return WalkEnd::Escaped;
    case EscapeCheck::InputEnded:
      return WalkEnd::InputEnded;
    case EscapeCheck::None:
      break;
    }
    // A copy: a page stop in the middle of the sector must not depend on
    // what the image's buffer holds.
    const SectorBytes sector =
        image.readSector(sectorOffset(at->track, at->sector));
    for (std::size_t n = 0; n < SlotsPerSector; ++n) {
      DirectoryEntry entry = decodeSlot(slotOf(sector, n), lastTypeText);
      if (!entry.skip) {
        out.writePiece(formatEntryLine(entry));
        out.lineEnd();
      }
      pager.slotDone(!entry.skip);
    }
    chain.advance(sectorLinkOf(sector));
  }
  return WalkEnd::Completed;
}

WalkEnd runListing(DiskImage &image, const ListingOptions &options,
                   ConsoleOutput &out, KeySource &keys, PointerWait &pointer) {
  DiskHeader header = readDiskHeader(image);
  printHeaderLines(out, header, options.imageName);

  ListingPager pager(options.pagingEnabled, out, pointer);
  WalkEnd end = listDirectory(image, header.firstDirectory, keys, pager, out);
  if (end != WalkEnd::Completed) {
    // Escape, or redirected input run out: nothing more is printed.
    image.close();
    return end;
  }
  printFreeBlocksLine(out, header);
  image.close();
  closingPrompt(out, pointer);
  return WalkEnd::Completed;
}

} // namespace tvx
