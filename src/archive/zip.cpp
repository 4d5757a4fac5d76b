// Zip records, as the format's own note lays them out: end of central
// directory, central directory entries, local headers.
#include "archive/zip.h"

#include "archive/signatures.h"
#include "base/little_endian.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tvx {
namespace {

// End of central directory: 22 bytes and a comment of up to 65535.
constexpr std::size_t EndRecordSize = 22;
constexpr std::size_t EndSearchLength = EndRecordSize + 65535;
constexpr std::size_t EndEntryCountAt = 10;
constexpr std::size_t EndDirectoryOffsetAt = 16;

// A central directory entry: 46 bytes, then its name, extra and comment.
constexpr std::size_t EntrySize = 46;
constexpr std::size_t EntryFlagsAt = 8;
constexpr std::size_t EntryMethodAt = 10;
constexpr std::size_t EntryCompressedSizeAt = 20;
constexpr std::size_t EntryNameLengthAt = 28;
constexpr std::size_t EntryExtraLengthAt = 30;
constexpr std::size_t EntryCommentLengthAt = 32;
constexpr std::size_t EntryLocalHeaderAt = 42;

// A local header: 30 bytes, then its own name and extra.
constexpr std::size_t LocalSize = 30;
constexpr std::size_t LocalNameLengthAt = 26;
constexpr std::size_t LocalExtraLengthAt = 28;

constexpr std::uint16_t EncryptedFlag = 0x0001;
constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflated = 8;

} // namespace

bool ZipEntry::isEncrypted() const { return flags & EncryptedFlag; }

bool ZipEntry::isStoredOrDeflated() const {
  return method == Stored || method == Deflated;
}

ZipDirectory::ZipDirectory(ByteSource &file) : file_(file) {
  const std::uint64_t size = file_.size();
  const std::uint64_t searched = std::min<std::uint64_t>(size, EndSearchLength);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(searched));
  tail.resize(file_.readAt(size - searched, tail));
  // The last record whose fixed part fits in the file.
  for (std::size_t at =
           tail.size() < EndRecordSize ? 0 : tail.size() - EndRecordSize + 1;
       at-- > 0;) {
    std::span<const std::uint8_t> record(tail.data() + at, EndRecordSize);
    if (!startsWith(record, ZipEndSignature))
      continue;
    left_ = little16(record.subspan(EndEntryCountAt, 2));
    at_ = little32(record.subspan(EndDirectoryOffsetAt, 4));
    return;
  }
}

std::optional<ZipEntry> ZipDirectory::next() {
  if (left_ == 0)
    return std::nullopt;
  std::array<std::uint8_t, EntrySize> fixed;
  if (file_.readAt(at_, fixed) < fixed.size() ||
      !startsWith(fixed, ZipEntrySignature)) {
    left_ = 0;
    return std::nullopt;
  }
  --left_;
  std::span<const std::uint8_t> f(fixed);
  ZipEntry entry;
  entry.flags = little16(f.subspan(EntryFlagsAt, 2));
  entry.method = little16(f.subspan(EntryMethodAt, 2));
  entry.compressedSize = little32(f.subspan(EntryCompressedSizeAt, 4));
  entry.localHeader = little32(f.subspan(EntryLocalHeaderAt, 4));
  std::size_t nameLength = little16(f.subspan(EntryNameLengthAt, 2));
  entry.name.resize(nameLength);
  std::size_t got = file_.readAt(
      at_ + EntrySize,
      std::span(reinterpret_cast<std::uint8_t *>(entry.name.data()),
                nameLength));
  entry.name.resize(got);
  at_ += EntrySize + nameLength + little16(f.subspan(EntryExtraLengthAt, 2)) +
         little16(f.subspan(EntryCommentLengthAt, 2));
  return entry;
}

std::optional<Content> readMember(ByteSource &file, const ZipEntry &entry,
                                  InflateBudget &budget) {
  std::array<std::uint8_t, LocalSize> local;
  if (file.readAt(entry.localHeader, local) < local.size() ||
      !startsWith(local, ZipLocalSignature))
    return std::nullopt;
  std::span<const std::uint8_t> l(local);
  std::uint64_t data = entry.localHeader + LocalSize +
                       little16(l.subspan(LocalNameLengthAt, 2)) +
                       little16(l.subspan(LocalExtraLengthAt, 2));
  if (entry.method == Stored)
    return copyStored(file, data, entry.compressedSize, budget);
  return inflateRaw(file, data, entry.compressedSize, budget);
}

} // namespace tvx
