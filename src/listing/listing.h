// The listing: header lines, the directory walk with its Escape checks and
// pager, the free-block line and the closing prompt, for each image a file
// holds. The one place where decoded image data meets the console.
#pragma once

#include <string_view>

namespace tvx {

class Directory;
class ImageReader;
class ImageSet;
class ListingPager;
struct ListingConsole;

/// How a directory walk, and so a listing, ends; a run of listings also
/// ends where the file holds no image, and nothing was listed.
enum class WalkEnd { Completed, Escaped, InputEnded, NoImage };

/// Lists every group of the directory's slots, with the Escape check
/// before each group (a disk's directory sector) and the pager told of
/// each slot.
WalkEnd listDirectory(Directory &directory, ListingConsole &console,
                      ListingPager &pager);

struct ListingOptions {
  std::string_view imageName;
  bool pagingEnabled = true;
};

/// One image: the name line with `shownName`, the header line, the walk
/// with a pager of its own, and the free-block line.
WalkEnd listImage(ImageReader &image, std::string_view shownName,
                  bool pagingEnabled, ListingConsole &console);

/// Every image of `images`, each under the name the file was opened by (a
/// zip member's after it and a "/"), a page stop between two when paging;
/// then the file closed and the closing prompt, once. Escape or the end of
/// redirected input ends the whole run. Failures propagate as RunFailure;
/// a file with no image in it ends as NoImage, with nothing printed.
WalkEnd runListing(ImageSet &images, const ListingOptions &options,
                   ListingConsole &console);

} // namespace tvx
