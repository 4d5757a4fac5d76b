// The phases of a listing, in their order.
#include "listing/listing.h"

#include "base/run_failure.h"
#include "image/disk_header.h"
#include "image/disk_image.h"
#include "image/image_set.h"
#include "listing/lines.h"
#include "listing/listing_console.h"
#include "listing/pager.h"

#include <string>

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
    const SectorBytes sector = image.readSector(*at);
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

WalkEnd listImage(DiskImage &image, std::string_view shownName,
                  bool pagingEnabled, ListingConsole &console) {
  DiskHeader header = readDiskHeader(image);
  printHeaderLines(console.out, header, shownName);
  ListingPager pager(pagingEnabled, console);
  WalkEnd end = listDirectory(image, header.firstDirectory, console, pager);
  if (end == WalkEnd::Completed)
    printFreeBlocksLine(console.out, header);
  image.close();
  return end;
}

WalkEnd runListing(ImageSet &images, const ListingOptions &options,
                   ListingConsole &console) {
  bool listed = false;
  while (std::optional<ImageSet::Image> found = images.next()) {
    // Between two images, a stop as at the end of a page.
    if (listed && options.pagingEnabled)
      pageStop(console);
    listed = true;
    std::string shownName(options.imageName);
    if (found->member)
      shownName.append("/").append(*found->member);
    WalkEnd end =
        listImage(found->image, shownName, options.pagingEnabled, console);
    if (end != WalkEnd::Completed) {
      // Escape, or redirected input run out: nothing more is printed.
      images.close();
      return end;
    }
  }
  if (!listed)
    throw RunFailure("no disk image in the file");
  images.close();
  closingPrompt(console);
  return WalkEnd::Completed;
}

} // namespace tvx
