// A zip archive's members, through its central directory: the one zip
// reader, bounded in every size and offset it trusts.
#pragma once

#include "archive/inflate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tvx {

/// One entry of the central directory.
struct ZipEntry {
  std::string name; // as the directory stores it
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t localHeader = 0;

  bool isFolder() const { return !name.empty() && name.back() == '/'; }
  bool isEncrypted() const;
  bool isStoredOrDeflated() const;
};

/// The central directory of the zip archive `file`, entry by entry. The
/// last end record in the file's final 65557 bytes gives where it starts
/// and how many entries it has; reading stops at the first entry that is
/// not one. zip64 is not read.
class ZipDirectory {
public:
  explicit ZipDirectory(ByteSource &file);

  /// The next entry, or none once there are no more.
  std::optional<ZipEntry> next();

private:
  ByteSource &file_;
  std::uint64_t at_ = 0;
  std::uint64_t left_ = 0;
};

/// The member's content, found through its local header (with that
/// header's own name and extra lengths) and as long as the central
/// directory says, cut at the end of the file; stored or inflated under
/// `budget`'s bounds. None where the local header is not there.
std::optional<Content> readMember(ByteSource &file, const ZipEntry &entry,
                                  InflateBudget &budget);

} // namespace tvx
