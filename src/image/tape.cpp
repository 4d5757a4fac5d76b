// T64 records, as tape archives lay them out: a 64-byte header, then
// 32-byte slots.
#include "image/tape.h"

#include "base/little_endian.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace tvx {
namespace {

constexpr std::size_t TapeHeaderSize = 64; // the slots follow it
constexpr std::size_t SlotCountAt = 0x22;  // 16 bits; 0 counts as 1
// The used-slot count at 0x24 is never read: many files hold a wrong one.
constexpr std::size_t TapeNameAt = 0x28;
constexpr std::size_t TapeNameLength = 24;

constexpr std::size_t TapeSlotSize = 32;
constexpr std::size_t EntryTypeAt = 0; // 0: a free slot
constexpr std::size_t FileTypeAt = 1;  // as a 1541 directory holds it
constexpr std::size_t StartAddressAt = 2;
constexpr std::size_t EndAddressAt = 4;
constexpr std::size_t DataOffsetAt = 8;
constexpr std::size_t FileNameAt = 16;

constexpr std::uint8_t FreeSlot = 0;
constexpr std::uint8_t ClosedFlag = 0x80; // below it, old converters' bytes
constexpr std::uint8_t LockedFlag = 0x40;
constexpr std::uint8_t FileTypeMask = 0x07;
constexpr std::string_view ProgramType = "PRG";
constexpr std::string_view FileTypes[] = {"DEL", "SEQ", "PRG", "USR",
                                          "REL", "PRG", "PRG", "PRG"};
constexpr std::string_view LockedFileTypes[] = {"DEL<", "SEQ<", "PRG<", "USR<",
                                                "REL<", "PRG<", "PRG<", "PRG<"};

// A 1541 block holds 254 bytes of a file, whose first two are its load
// address.
constexpr std::uint32_t BlockDataBytes = 254;
constexpr std::uint32_t LoadAddressBytes = 2;

std::string_view typeTextOf(std::uint8_t fileType) {
  if (!(fileType & ClosedFlag))
    return ProgramType;
  std::size_t type = fileType & FileTypeMask;
  return (fileType & LockedFlag) ? LockedFileTypes[type] : FileTypes[type];
}

/// Reads what the file holds at `offset` into `out`, zeros past its end.
void readFilled(ByteSource &file, std::uint64_t offset, std::uint64_t end,
                std::span<std::uint8_t> out) {
  std::size_t within =
      offset >= end ? 0
                    : static_cast<std::size_t>(
                          std::min<std::uint64_t>(out.size(), end - offset));
  std::size_t got = within == 0 ? 0 : file.readAt(offset, out.first(within));
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0);
}

} // namespace

DiskHeader TapeReader::readHeader() {
  fileEnd_ = std::min<std::uint64_t>(file_->size(), TapeReadLimit);
  std::array<std::uint8_t, TapeHeaderSize> header;
  readFilled(*file_, 0, fileEnd_, header);
  std::size_t declared = little16(std::span(header).subspan(SlotCountAt, 2));
  declared = std::max<std::size_t>(declared, 1);
  // No slot that starts past the end of the file.
  std::uint64_t inFile =
      fileEnd_ > TapeHeaderSize
          ? (fileEnd_ - TapeHeaderSize + TapeSlotSize - 1) / TapeSlotSize
          : 0;
  slotCount_ =
      static_cast<std::size_t>(std::min<std::uint64_t>(declared, inFile));
  slots_ =
      std::make_unique_for_overwrite<std::uint8_t[]>(slotCount_ * TapeSlotSize);
  readFilled(*file_, TapeHeaderSize, fileEnd_,
             std::span(slots_.get(), slotCount_ * TapeSlotSize));
  findHeldBytes();

  DiskHeader shown;
  shown.diskName = translateField(
      std::span(header).subspan(TapeNameAt, TapeNameLength), true);
  shown.freeBlocks.reset();
  shown.hasId = false;
  return shown;
}

void TapeReader::findHeldBytes() {
  // Many converters wrote one end address for every file: the bytes the
  // file holds, up to the nearest larger data offset of another file or to
  // the end, bound its length. held_ holds each file's offset first.
  held_.assign(slotCount_, 0);
  auto isFile = [&](std::size_t slot) {
    return slots_[slot * TapeSlotSize + EntryTypeAt] != FreeSlot;
  };
  bool inOrder = true;
  std::uint32_t lastOffset = 0;
  for (std::size_t i = 0; i < slotCount_; ++i) {
    if (!isFile(i))
      continue;
    held_[i] =
        little32(std::span(slots_.get() + i * TapeSlotSize + DataOffsetAt, 4));
    inOrder = inOrder && lastOffset <= held_[i];
    lastOffset = held_[i];
  }
  // From the last file's data to the first, each file's nearest larger
  // offset is the next file's, or where that one is the same, the next
  // file's own nearest larger offset.
  std::uint64_t larger = fileEnd_;
  std::optional<std::uint64_t> nextOffset;
  auto hold = [&](std::size_t slot) {
    std::uint64_t offset = held_[slot];
    if (nextOffset && *nextOffset > offset)
      larger = std::min(*nextOffset, fileEnd_);
    held_[slot] =
        static_cast<std::uint32_t>(larger > offset ? larger - offset : 0);
    nextOffset = offset;
  };
  // Converters lay the files' data in slot order; where one did not, the
  // files are taken in the order of their data.
  if (inOrder) {
    for (std::size_t i = slotCount_; i-- > 0;)
      if (isFile(i))
        hold(i);
    return;
  }
  std::vector<std::size_t> files;
  for (std::size_t i = 0; i < slotCount_; ++i)
    if (isFile(i))
      files.push_back(i);
  std::stable_sort(
      files.begin(), files.end(),
      [&](std::size_t a, std::size_t b) { return held_[a] < held_[b]; });
  for (std::size_t n = files.size(); n-- > 0;)
    hold(files[n]);
}

void TapeReader::decodeSlot(std::size_t index, DirectoryEntry &entry) const {
  std::span<const std::uint8_t> slot(slots_.get() + index * TapeSlotSize,
                                     TapeSlotSize);
  entry.skip = slot[EntryTypeAt] == FreeSlot;
  if (entry.skip)
    return;
  entry.typeText = typeTextOf(slot[FileTypeAt]);
  decodeName(slot.subspan<FileNameAt, SlotNameLength>(), entry);
  std::uint32_t start = little16(slot.subspan(StartAddressAt, 2));
  std::uint32_t end = little16(slot.subspan(EndAddressAt, 2));
  std::uint32_t length = end > start ? end - start : 0;
  length = std::min(length, held_[index]);
  entry.blockCount = static_cast<std::uint16_t>(
      length == 0
          ? 0
          : (length + LoadAddressBytes + BlockDataBytes - 1) / BlockDataBytes);
}

SlotGroup TapeReader::Slots::next() {
  SlotGroup group;
  // Decoded in place: an entry is not copied once more.
  while (group.count < SlotsPerSector && next_ < tape_.slotCount_)
    tape_.decodeSlot(next_++, group.slots[group.count++]);
  return group;
}

} // namespace tvx
