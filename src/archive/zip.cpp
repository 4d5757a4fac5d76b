// Zip records, as the format's own note lays them out: the end of central
// directory and its zip64 forms, central directory entries, local headers.
#include "archive/zip.h"

#include "base/little_endian.h"

#include <algorithm>
#include <array>

namespace tvx {
namespace {

// End of central directory: 22 bytes and a comment of up to 65535.
constexpr std::size_t EndRecordSize = 22;
constexpr std::size_t EndSearchLength = EndRecordSize + 65535;
constexpr std::size_t EndEntryCountAt = 10;
constexpr std::size_t EndDirectoryOffsetAt = 16;

// The zip64 end locator stands just before the end record and says where
// the zip64 end record is.
constexpr std::size_t LocatorSize = 20;
constexpr std::size_t LocatorRecordOffsetAt = 8;
constexpr std::size_t Zip64EndSize = 56;
constexpr std::size_t Zip64EntryCountAt = 32;
constexpr std::size_t Zip64DirectoryOffsetAt = 48;

// A central directory entry: 46 bytes, then its name, extra and comment.
constexpr std::size_t EntrySize = 46;
constexpr std::size_t EntryFlagsAt = 8;
constexpr std::size_t EntryMethodAt = 10;
constexpr std::size_t EntryCompressedSizeAt = 20;
constexpr std::size_t EntrySizeAt = 24;
constexpr std::size_t EntryNameLengthAt = 28;
constexpr std::size_t EntryExtraLengthAt = 30;
constexpr std::size_t EntryCommentLengthAt = 32;
constexpr std::size_t EntryLocalHeaderAt = 42;

// An extra field: its ID and length, then its data. The zip64 one holds
// 64-bit values of the fields that read 0xFFFFFFFF, in their order.
constexpr std::size_t ExtraHeaderSize = 4;
constexpr std::uint16_t Zip64ExtraId = 0x0001;
constexpr std::uint32_t InZip64Extra = 0xFFFFFFFF;

// A local header: 30 bytes, then its own name and extra.
constexpr std::size_t LocalSize = 30;
constexpr std::size_t LocalNameLengthAt = 26;
constexpr std::size_t LocalExtraLengthAt = 28;

constexpr std::uint16_t EncryptedFlag = 0x0001;
constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflated = 8;

// The central directory is read this much at a time.
constexpr std::size_t DirectoryChunk = 64 * 1024;

/// The file's bytes from `at`, as many as it holds of `count`.
std::vector<std::uint8_t> readFrom(ByteSource &file, std::uint64_t at,
                                   std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(file.readAt(at, bytes));
  return bytes;
}

/// The values of a zip64 extra field that stand for fields reading
/// 0xFFFFFFFF, in their order; a value the field is too short for is not
/// there, and its field keeps what it read.
void readZip64Extra(std::span<const std::uint8_t> extra,
                    std::uint64_t &uncompressed, std::uint64_t &compressed,
                    std::uint64_t &localHeader) {
  while (extra.size() >= ExtraHeaderSize) {
    std::uint16_t id = little16(extra);
    std::size_t length = little16(extra.subspan(2));
    std::span<const std::uint8_t> data = extra.subspan(ExtraHeaderSize);
    if (length > data.size())
      return;
    data = data.first(length);
    if (id == Zip64ExtraId) {
      for (std::uint64_t *value : {&uncompressed, &compressed, &localHeader}) {
        if (*value != InZip64Extra)
          continue;
        if (data.size() < 8)
          return;
        *value = little64(data);
        data = data.subspan(8);
      }
      return;
    }
    extra = extra.subspan(ExtraHeaderSize + length);
  }
}

} // namespace

bool ZipEntry::isEncrypted() const { return flags & EncryptedFlag; }

bool ZipEntry::isStored() const { return method == Stored; }

bool ZipEntry::isStoredOrDeflated() const {
  return method == Stored || method == Deflated;
}

ZipDirectory::ZipDirectory(ByteSource &file)
    : file_(file), fileSize_(file.size()) {
  const std::uint64_t searched =
      std::min<std::uint64_t>(fileSize_, EndSearchLength);
  const std::uint64_t tailAt = fileSize_ - searched;
  std::vector<std::uint8_t> tail =
      readFrom(file_, tailAt, static_cast<std::size_t>(searched));
  // The last record whose fixed part fits in the file and whose directory
  // is there: one inside a comment, or of a split archive's other part,
  // is passed by for the one before it.
  for (std::size_t at =
           tail.size() < EndRecordSize ? 0 : tail.size() - EndRecordSize + 1;
       at-- > 0;) {
    std::span<const std::uint8_t> record(tail.data() + at, EndRecordSize);
    if (!startsWith(record, ZipEndSignature))
      continue;
    std::uint64_t entries = little16(record.subspan(EndEntryCountAt, 2));
    std::uint64_t directory = little32(record.subspan(EndDirectoryOffsetAt, 4));
    std::uint64_t recordAt = tailAt + at;
    if (recordAt >= LocatorSize) {
      std::vector<std::uint8_t> locator =
          readFrom(file_, recordAt - LocatorSize, LocatorSize);
      if (locator.size() == LocatorSize &&
          startsWith(locator, Zip64LocatorSignature)) {
        std::vector<std::uint8_t> end = readFrom(
            file_, little64(std::span(locator).subspan(LocatorRecordOffsetAt)),
            Zip64EndSize);
        if (end.size() == Zip64EndSize && startsWith(end, Zip64EndSignature)) {
          entries = little64(std::span(end).subspan(Zip64EntryCountAt));
          directory = little64(std::span(end).subspan(Zip64DirectoryOffsetAt));
        }
      }
    }
    std::vector<std::uint8_t> first =
        directory < fileSize_
            ? readFrom(file_, directory, ZipEntrySignatureLength)
            : std::vector<std::uint8_t>{};
    if (!startsWith(first, ZipEntrySignature))
      continue;
    at_ = directory;
    left_ = entries;
    return;
  }
}

std::size_t ZipDirectory::load(std::uint64_t at, std::size_t need) {
  if (at >= bufferAt_ && at - bufferAt_ + need <= buffered_)
    return need;
  // No more than the file holds from there, never zeroed first.
  std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(
      std::max(need, DirectoryChunk), at < fileSize_ ? fileSize_ - at : 0));
  buffer_.resize(room);
  bufferAt_ = at;
  buffered_ = room > 0 ? file_.readAt(at, std::span(buffer_.data(), room)) : 0;
  return std::min(need, buffered_);
}

std::span<const std::uint8_t> ZipDirectory::loaded(std::uint64_t at,
                                                   std::size_t count) const {
  return {buffer_.data() + (at - bufferAt_), count};
}

std::optional<ZipEntry> ZipDirectory::next() {
  if (left_ == 0)
    return std::nullopt;
  // An entry the end of the file cuts in its fixed part or name is not
  // there, and ends the directory.
  if (load(at_, EntrySize) < EntrySize ||
      !startsWith(loaded(at_, EntrySize), ZipEntrySignature)) {
    left_ = 0;
    return std::nullopt;
  }
  std::span<const std::uint8_t> f = loaded(at_, EntrySize);
  ZipEntry entry;
  entry.flags = little16(f.subspan(EntryFlagsAt, 2));
  entry.method = little16(f.subspan(EntryMethodAt, 2));
  entry.size = little32(f.subspan(EntrySizeAt, 4));
  entry.compressedSize = little32(f.subspan(EntryCompressedSizeAt, 4));
  entry.localHeader = little32(f.subspan(EntryLocalHeaderAt, 4));
  std::size_t nameLength = little16(f.subspan(EntryNameLengthAt, 2));
  std::size_t extraLength = little16(f.subspan(EntryExtraLengthAt, 2));
  std::size_t commentLength = little16(f.subspan(EntryCommentLengthAt, 2));
  std::size_t variable = nameLength + extraLength;
  std::size_t got = load(at_, EntrySize + variable);
  if (got < EntrySize + nameLength) {
    left_ = 0;
    return std::nullopt;
  }
  std::span<const std::uint8_t> name = loaded(at_ + EntrySize, nameLength);
  entry.name.assign(name.begin(), name.end());
  // An extra field the file cuts is not there.
  if (got == EntrySize + variable)
    readZip64Extra(loaded(at_ + EntrySize + nameLength, extraLength),
                   entry.size, entry.compressedSize, entry.localHeader);
  --left_;
  at_ += EntrySize + variable + commentLength;
  return entry;
}

std::optional<MemberData> memberData(ByteSource &file, const ZipEntry &entry) {
  std::array<std::uint8_t, LocalSize> local;
  if (file.readAt(entry.localHeader, local) < local.size() ||
      !startsWith(local, ZipLocalSignature))
    return std::nullopt;
  std::span<const std::uint8_t> l(local);
  std::uint64_t data = entry.localHeader + LocalSize +
                       little16(l.subspan(LocalNameLengthAt, 2)) +
                       little16(l.subspan(LocalExtraLengthAt, 2));
  const std::uint64_t end = file.size();
  std::uint64_t length =
      data < end ? std::min(entry.compressedSize, end - data) : 0;
  return MemberData{data, length};
}

ZipMembers::ZipMembers(ByteSource &file, ArchiveRun &run)
    : run_(run), directory_(file), members_(file), readLeft_(file.size()) {}

std::optional<Member> ZipMembers::next() {
  // The walk ends as soon as either bound is reached.
  while (run_.budget.left() > 0 && readLeft_ > 0) {
    std::optional<ZipEntry> entry = directory_.next();
    if (!entry)
      break;
    if (entry->isFolder() || entry->isEncrypted() ||
        !entry->isStoredOrDeflated())
      continue;
    std::optional<MemberData> data = memberData(members_, *entry);
    if (!data)
      continue;
    Content content;
    if (entry->isStored()) {
      if (data->length > readLeft_)
        break;
      readLeft_ -= data->length;
      content = copyStored(members_, data->offset, data->length, run_.limits);
    } else {
      std::uint64_t given = std::min(data->length, readLeft_);
      content = run_.inflater.inflate(members_, data->offset, given,
                                      run_.budget, run_.limits, entry->size);
      if (!content.ended && given < data->length)
        break;
      readLeft_ -= content.ended ? content.consumed : given;
    }
    if (content.passedOver)
      continue;
    return Member{std::move(entry->name),
                  std::make_unique<MemorySource>(std::move(content.bytes))};
  }
  readLeft_ = 0;
  return std::nullopt;
}

} // namespace tvx
