// The listing: header lines, the directory walk with its Escape checks and
// pager, the free-block line and the closing prompt. The one place where
// decoded image data meets the console.
#pragma once

#include "image/directory.h"

#include <string_view>

namespace tvx {

class ConsoleOutput;
class DiskImage;
class KeySource;
class ListingPager;
class PointerWait;

/// How a directory walk, and so a listing, ends.
enum class WalkEnd { Completed, Escaped, InputEnded };

/// Lists every directory sector from `first` on, with the Escape check
/// before each sector and the pager told of each slot.
WalkEnd listDirectory(DiskImage &image, SectorLink first, KeySource &keys,
                      ListingPager &pager, ConsoleOutput &out);

struct ListingOptions {
  std::string_view imageName;
  bool pagingEnabled = true;
};

/// Header phase, directory walk and closing sequence over an open image.
/// Failures propagate as RunFailure.
WalkEnd runListing(DiskImage &image, const ListingOptions &options,
                   ConsoleOutput &out, KeySource &keys, PointerWait &pointer);

} // namespace tvx
