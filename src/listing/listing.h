// The listing: header lines, the directory walk with its Escape checks and
// pager, the free-block line and the closing prompt. The one place where
// decoded image data meets the console.
#pragma once

#include "image/directory.h"

#include <string_view>

namespace tvx {

class DiskImage;
class ListingPager;
struct ListingConsole;

/// How a directory walk, and so a listing, ends.
enum class WalkEnd { Completed, Escaped, InputEnded };

/// Lists every directory sector from `first` on, with the Escape check
/// before each sector and the pager told of each slot.
WalkEnd listDirectory(DiskImage &image, SectorLink first,
                      ListingConsole &console, ListingPager &pager);

struct ListingOptions {
  std::string_view imageName;
  bool pagingEnabled = true;
};

/// Header phase, directory walk and closing sequence over an open image.
/// Failures propagate as RunFailure.
WalkEnd runListing(DiskImage &image, const ListingOptions &options,
                   ListingConsole &console);

} // namespace tvx
