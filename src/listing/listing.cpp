// The phases of a listing, in their order.
#include "listing/listing.h"

#include "image/disk_header.h"
#include "image/disk_image.h"
#include "listing/lines.h"
#include "listing/listing_console.h"
#include "listing/pager.h"

namespace tvx {

WalkEnd listDirectory(DiskImage &image, SectorLink first,
                      ListingConsole &console, ListingPager &pager) {
  std::string_view lastTypeText;
  DirectoryChain chain(first);
  while (std::optional<SectorLink> at = chain.current()) {
    switch (pollEscape(console.keys)) {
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
      if (!entry.skip)
        printEntryLine(console.out, entry);
      pager.slotDone(!entry.skip);
    }
    chain.advance(sectorLinkOf(sector));
  }
  return WalkEnd::Completed;
}

WalkEnd runListing(DiskImage &image, const ListingOptions &options,
                   ListingConsole &console) {
  DiskHeader header = readDiskHeader(image);
  printHeaderLines(console.out, header, options.imageName);

  ListingPager pager(options.pagingEnabled, console);
  WalkEnd end = listDirectory(image, header.firstDirectory, console, pager);
  if (end != WalkEnd::Completed) {
    // Escape, or redirected input run out: nothing more is printed.
    image.close();
    return end;
  }
  printFreeBlocksLine(console.out, header);
  image.close();
  closingPrompt(console);
  return WalkEnd::Completed;
}

} // namespace tvx
