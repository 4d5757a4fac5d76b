// Finding and opening image files on the host's file system: the one place
// that knows how paths are spelled and resolved there.
#pragma once

#include "image/disk_image.h"

#include <memory>
#include <string>
#include <string_view>

namespace tvx {

class FolderEntries;

/// What a folder holds, as far as a lookup can tell.
struct FolderView {
  enum class State {
    Missing,  // not there: nothing in it is
    Unlisted, // there, but each name in it must be opened to be known
    Listed,   // there, with its entries
  };
  State state = State::Unlisted;
  const FolderEntries *entries = nullptr; // when listed
  std::string_view hostPath; // when listed: its path, ending in "/" or empty
};

/// Resolves names to files and opens them read-only. It remembers the
/// folders it has resolved, so trying many names that share them stays
/// cheap.
class ImageFileFinder {
public:
  ImageFileFinder();
  ~ImageFileFinder();
  ImageFileFinder(const ImageFileFinder &) = delete;
  ImageFileFinder &operator=(const ImageFileFinder &) = delete;

  /// The host path for `rulesName` (upper case) spelled `typedName` as typed.
  /// Where the file system tells case apart, each component is matched without
  /// regard to ASCII case: an exact match wins, then the spelling as typed,
  /// then the first match in byte order. A component with no match is kept
  /// as it is, so that opening it fails.
  std::string resolve(std::string_view rulesName, std::string_view typedName);

  /// Opens the file the name resolves to, read-only and never creating it;
  /// null when it is missing, unreadable, too long, or neither a regular
  /// file nor a block device.
  std::unique_ptr<ByteSource> open(std::string_view rulesName,
                                   std::string_view typedName);

  /// Opens the entry of the listed `folder` that stands for `rulesLast`,
  /// typed as `typedLast`, as `open` does the name they end: the folder is
  /// not resolved again.
  std::unique_ptr<ByteSource> openIn(const FolderView &folder,
                                     std::string_view rulesLast,
                                     std::string_view typedLast);

  /// The folder that `rulesFolder` (ending in "/", or empty for the current
  /// one), spelled `typedFolder` as typed, resolves to, its entries listed
  /// once for every name that is looked for in it.
  FolderView folder(std::string_view rulesFolder, std::string_view typedFolder);

  /// How many path components have been looked up in their folders so far:
  /// each folder of the names tried is looked up once.
  std::size_t lookups() const;

private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

} // namespace tvx
