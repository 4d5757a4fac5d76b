// The phases of a listing, in their order.
#include "listing/listing.h"

#include "image/directory.h"
#include "image/disk_header.h"
#include "image/image_reader.h"
#include "kinds/image_set.h"
#include "listing/lines.h"
#include "listing/listing_console.h"
#include "listing/pager.h"

#include <string>

namespace tvx {

WalkEnd listDirectory(Directory &directory, ListingConsole &console,
                      ListingPager &pager) {
  while (!directory.ended()) {
    switch (pollEscape(console.keys)) {
    case EscapeCheck::Escape:
      return WalkEnd::Escaped;
    case EscapeCheck::InputEnded:
      return WalkEnd::InputEnded;
    case EscapeCheck::None:
      break;
    }
    // Decoded whole before the first line: a page stop in the middle of
    // the group reads nothing more.
    const SlotGroup group = directory.next();
    for (const DirectoryEntry &entry : group.entries()) {
      if (!entry.skip)
        printEntryLine(console.out, entry);
      pager.slotDone(!entry.skip);
    }
  }
  return WalkEnd::Completed;
}

WalkEnd listImage(ImageReader &image, std::string_view shownName,
                  bool pagingEnabled, ListingConsole &console) {
  DiskHeader header = image.readHeader();
  printHeaderLines(console.out, header, shownName);
  ListingPager pager(pagingEnabled, console);
  WalkEnd end = listDirectory(image.directory(), console, pager);
  if (end == WalkEnd::Completed)
    printFreeBlocksLine(console.out, header);
  image.close();
  return end;
}

WalkEnd runListing(ImageSet &images, const ListingOptions &options,
                   ListingConsole &console) {
  bool listed = false;
  for (;;) {
    // What is listed is shown before the next image is looked for: the
    // search may read and inflate for a while.
    if (listed)
      console.out.flush();
    std::optional<ImageSet::Image> found = images.next();
    if (!found)
      break;
    // Between two images, a stop as at the end of a page.
    if (listed && options.pagingEnabled)
      pageStop(console);
    listed = true;
    std::string shownName(options.imageName);
    if (found->member)
      shownName.append("/").append(*found->member);
    WalkEnd end =
        listImage(*found->reader, shownName, options.pagingEnabled, console);
    if (end != WalkEnd::Completed) {
      // Escape, or redirected input run out: nothing more is printed.
      images.close();
      return end;
    }
  }
  if (!listed)
    return WalkEnd::NoImage;
  images.close();
  closingPrompt(console);
  return WalkEnd::Completed;
}

} // namespace tvx
