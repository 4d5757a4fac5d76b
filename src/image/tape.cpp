// T64 records, as tape archives lay them out: a 64-byte header, then
// 32-byte slots.
#include "image/tape.h"

#include "base/ascii.h"
#include "base/little_endian.h"
#include "base/starts_with.h"

#include <algorithm>
#include <array>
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

constexpr std::string_view typeTextOf(std::uint8_t fileType) {
  if (!(fileType & ClosedFlag))
    return ProgramType;
  std::size_t type = fileType & FileTypeMask;
  return (fileType & LockedFlag) ? LockedFileTypes[type] : FileTypes[type];
}

/// Every type byte's text, worked out once.
constexpr std::array<std::string_view, 256> TypeTexts = [] {
  std::array<std::string_view, 256> texts{};
  for (unsigned byte = 0; byte < texts.size(); ++byte)
    texts[byte] = typeTextOf(static_cast<std::uint8_t>(byte));
  return texts;
}();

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

// A T64 starts with "C64" and says "TAPE", in any case, in its first 32
// bytes: "C64 tape image file", "C64S tape file", "C64S TAPE FILE", ...
constexpr std::uint8_t T64Signature[] = {'C', '6', '4'};
constexpr std::string_view T64Word = "TAPE";
constexpr std::size_t T64WordWithin = 32;

} // namespace

bool isT64(std::span<const std::uint8_t> start) {
  if (!startsWith(start, T64Signature))
    return false;
  std::span<const std::uint8_t> within =
      start.first(std::min(start.size(), T64WordWithin));
  return std::search(within.begin(), within.end(), T64Word.begin(),
                     T64Word.end(), [](std::uint8_t byte, char letter) {
                       return asciiUpper(static_cast<char>(byte)) == letter;
                     }) != within.end();
}

DiskHeader TapeReader::readHeader() {
  fileEnd_ = file_->size();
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

bool TapeReader::isFile(std::size_t slot) const {
  return slots_[slot * TapeSlotSize + EntryTypeAt] != FreeSlot;
}

std::uint64_t TapeReader::offsetOf(std::size_t slot) const {
  return little32(
      std::span(slots_.get() + slot * TapeSlotSize + DataOffsetAt, 4));
}

std::uint32_t TapeReader::heldUpTo(std::uint64_t offset,
                                   std::uint64_t bound) const {
  bound = std::min(bound, fileEnd_);
  return static_cast<std::uint32_t>(bound > offset ? bound - offset : 0);
}

void TapeReader::findHeldBytes() {
  // Many converters wrote one end address for every file: the bytes the
  // file holds, up to the nearest larger data offset of another file or to
  // the end, bound its length.
  held_.assign(slotCount_, 0);
  if (!findHeldInSlotOrder())
    findHeldInDataOrder();
}

bool TapeReader::findHeldInSlotOrder() {
  // Converters lay the files' data in slot order: then a file's next data
  // is that of the next file with another offset, found in one pass. The
  // files of one offset wait for it, from `waiting` on.
  bool pending = false;
  std::size_t waiting = 0;
  std::uint64_t waitingOffset = 0;
  for (std::size_t i = 0; i < slotCount_; ++i) {
    if (!isFile(i))
      continue;
    std::uint64_t offset = offsetOf(i);
    if (!pending) {
      pending = true;
      waiting = i;
      waitingOffset = offset;
      continue;
    }
    if (offset == waitingOffset)
      continue;
    if (offset < waitingOffset)
      return false;
    for (; waiting < i; ++waiting)
      if (isFile(waiting))
        held_[waiting] = heldUpTo(waitingOffset, offset);
    waitingOffset = offset;
  }
  for (; pending && waiting < slotCount_; ++waiting)
    if (isFile(waiting))
      held_[waiting] = heldUpTo(waitingOffset, fileEnd_);
  return true;
}

void TapeReader::findHeldInDataOrder() {
  // The files are taken in the order of their data, and from the last to
  // the first each one's nearest larger offset is the next one's, or where
  // that is the same, the next one's own.
  std::vector<std::size_t> files;
  for (std::size_t i = 0; i < slotCount_; ++i)
    if (isFile(i))
      files.push_back(i);
  std::stable_sort(
      files.begin(), files.end(),
      [&](std::size_t a, std::size_t b) { return offsetOf(a) < offsetOf(b); });
  std::uint64_t larger = fileEnd_;
  for (std::size_t n = files.size(); n-- > 0;) {
    std::uint64_t offset = offsetOf(files[n]);
    if (n + 1 < files.size() && offsetOf(files[n + 1]) > offset)
      larger = offsetOf(files[n + 1]);
    held_[files[n]] = heldUpTo(offset, larger);
  }
}

void TapeReader::decodeSlot(std::size_t index, DirectoryEntry &entry) const {
  std::span<const std::uint8_t> slot(slots_.get() + index * TapeSlotSize,
                                     TapeSlotSize);
  entry.skip = slot[EntryTypeAt] == FreeSlot;
  if (entry.skip)
    return;
  entry.typeText = TypeTexts[slot[FileTypeAt]];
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
