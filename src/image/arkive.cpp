// Arkive entries, as the packer lays them out: the type byte of a disk's
// directory, the last block's use, the name, and the blocks at the end.
#include "image/arkive.h"

#include "base/little_endian.h"

#include <array>
#include <vector>

namespace tvx {
namespace {

constexpr std::uint64_t LargestTried = 2 * 1024 * 1024;
constexpr std::size_t EntriesAt = 1; // after the count
constexpr std::size_t EntrySize = 29;
constexpr std::size_t TypeAt = 0, LastUseAt = 1, NameAt = 2, BlocksAt = 27;
constexpr std::size_t NameBytes = 16;
constexpr std::uint8_t FirstType = 0x80, LastType = 0x84;
constexpr std::uint8_t LockedFlag = 0x40;
constexpr std::uint8_t LeastLastUse = 2;
constexpr std::uint64_t BlockBytes = 254;

/// The count and the entries; empty where the file is too short for them.
std::vector<std::uint8_t> directoryOf(ByteSource &bytes) {
  std::array<std::uint8_t, 1> count{};
  if (bytes.readAt(0, count) < 1 || count[0] == 0)
    return {};
  std::vector<std::uint8_t> directory(EntriesAt + EntrySize * count[0]);
  if (bytes.readAt(0, directory) < directory.size())
    return {};
  return directory;
}

std::span<const std::uint8_t> entryOf(std::span<const std::uint8_t> directory,
                                      std::size_t i) {
  return directory.subspan(EntriesAt + EntrySize * i, EntrySize);
}

/// Where the data starts: at the block after the directory.
std::uint64_t dataStartFor(std::size_t count) {
  return (EntriesAt + EntrySize * count + BlockBytes - 1) / BlockBytes *
         BlockBytes;
}

bool isFileType(std::uint8_t type) {
  std::uint8_t plain = type & static_cast<std::uint8_t>(~LockedFlag);
  return plain >= FirstType && plain <= LastType;
}

class ArkiveEntries final : public EntrySource {
public:
  explicit ArkiveEntries(std::unique_ptr<ByteSource> file)
      : EntrySource(std::move(file)), directory_(directoryOf(bytes())) {}

  bool next(DirectoryEntry &entry) override {
    if (directory_.empty() || next_ >= directory_[0])
      return false;
    std::span<const std::uint8_t> e = entryOf(directory_, next_++);
    // The type and "<" as a disk's type byte gives them.
    entry.typeText = typeTextOfByte(e[TypeAt]);
    decodeName(e.subspan<NameAt, NameBytes>(), entry);
    entry.blockCount = little16(e.subspan(BlocksAt, 2));
    return true;
  }

private:
  std::vector<std::uint8_t> directory_;
  std::size_t next_ = 0;
};

} // namespace

bool mayBeArkive(std::span<const std::uint8_t> start, std::uint64_t length) {
  // Each entry has a block at least: a file too short for its count's
  // directory and blocks is none, and costs no more reading.
  return length <= LargestTried && !start.empty() && start[0] != 0 &&
         dataStartFor(start[0]) + BlockBytes * (start[0] - 1u) < length;
}

bool isArkive(ByteSource &bytes) {
  const std::uint64_t length = bytes.size();
  if (length > LargestTried)
    return false;
  std::array<std::uint8_t, 1> first{};
  if (!mayBeArkive(std::span(first).first(bytes.readAt(0, first)), length))
    return false;
  std::vector<std::uint8_t> directory = directoryOf(bytes);
  if (directory.empty())
    return false;
  const std::size_t count = directory[0];
  std::uint64_t blocks = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::span<const std::uint8_t> e = entryOf(directory, i);
    std::uint16_t entryBlocks = little16(e.subspan(BlocksAt, 2));
    if (!isFileType(e[TypeAt]) || e[LastUseAt] < LeastLastUse ||
        entryBlocks < 1)
      return false;
    blocks += entryBlocks;
  }
  // The last file may be short of its last block, or padded to it.
  const std::uint64_t dataAt = dataStartFor(count);
  return dataAt + BlockBytes * (blocks - 1) < length &&
         length <= dataAt + BlockBytes * blocks;
}

std::unique_ptr<ImageReader> readArkive(std::unique_ptr<ByteSource> file) {
  return readEntries(std::make_unique<ArkiveEntries>(std::move(file)));
}

} // namespace tvx
