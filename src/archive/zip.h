// A zip archive's members, through its central directory: the one zip
// reader, bounded in every size and offset it trusts.
#pragma once

#include "archive/members.h"
#include "archive/signatures.h"
#include "base/byte_buffer.h"
#include "base/byte_source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

/// Whether a file's first bytes are a zip archive's: its first member's
/// local header, or the end record of an empty one.
inline bool isZip(std::span<const std::uint8_t> start) {
  return startsWith(start, ZipLocalSignature) ||
         startsWith(start, ZipEndSignature);
}

/// One entry of the central directory.
struct ZipEntry {
  std::string name; // as the directory stores it
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint64_t compressedSize = 0;
  /// What the directory says the content's length is: never trusted,
  /// only a hint of how much room it takes.
  std::uint64_t size = 0;
  std::uint64_t localHeader = 0;

  bool isFolder() const { return !name.empty() && name.back() == '/'; }
  bool isEncrypted() const;
  bool isStored() const;
  bool isStoredOrDeflated() const;
};

/// The central directory of the zip archive `file`, entry by entry, read
/// from the file in large pieces. Of the end records in the file's final
/// 65557 bytes the last whose directory is there is taken, its count and
/// offset those of a zip64 end record where one is named just before it;
/// reading stops at the first entry that is not one, or that the end of the
/// file cuts. No end record found: no entries.
class ZipDirectory {
public:
  explicit ZipDirectory(ByteSource &file);

  /// The next entry, or none once there are no more.
  std::optional<ZipEntry> next();

private:
  /// Makes the `need` bytes from `at` the buffer's, as many as the file
  /// has; how many that is.
  std::size_t load(std::uint64_t at, std::size_t need);
  std::span<const std::uint8_t> loaded(std::uint64_t at,
                                       std::size_t count) const;

  ByteSource &file_;
  std::uint64_t fileSize_;
  std::uint64_t at_ = 0;
  std::uint64_t left_ = 0;
  ByteBuffer buffer_;
  std::uint64_t bufferAt_ = 0;
  std::size_t buffered_ = 0;
};

/// Where a member's data lie: after its local header (with that header's
/// own name and extra lengths), as long as the central directory says, cut
/// at the end of the file. None where the local header is not there.
struct MemberData {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};
std::optional<MemberData> memberData(ByteSource &file, const ZipEntry &entry);

/// A zip archive's stored and deflated members in the central directory's
/// order. A stored member's bytes are read and count as its size, a
/// deflated one's up to the end of its stream; the members' bytes read in
/// all never exceed the file's length, and the walk ends at the member that
/// would take them past it, or once the run's budget is spent.
class ZipMembers final : public MemberWalk {
public:
  ZipMembers(ByteSource &file, ArchiveRun &run);
  std::optional<Member> next() override;

private:
  ArchiveRun &run_;
  ZipDirectory directory_;
  // Members read through blocks of the file: tiny members cost one read a
  // block.
  BlockCachedSource members_;
  std::uint64_t readLeft_;
};

} // namespace tvx
