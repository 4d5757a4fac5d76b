// Decoded pieces built directly, for tests of what reads and shows them: a
// directory slot as bytes, and the header of a built image.
#pragma once

#include "image/directory.h"
#include "image/disk_header.h"
#include "image/image_reader.h"
#include "image/petscii.h"
#include "support/image_builder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::test {

/// The 30 bytes of a slot: its type byte, a PETSCII name filled with 0xA0
/// to 16 bytes, and the block count.
inline std::array<std::uint8_t, SlotSize> slotBytes(std::uint8_t type,
                                                    std::string_view name,
                                                    std::uint8_t low,
                                                    std::uint8_t high) {
  std::array<std::uint8_t, SlotSize> slot{};
  slot[SlotTypeOffset] = type;
  for (std::size_t i = 0; i < SlotNameLength; ++i)
    slot[SlotNameOffset + i] =
        i < name.size() ? static_cast<std::uint8_t>(name[i]) : ShiftedSpace;
  slot[SlotBlocksLowOffset] = low;
  slot[SlotBlocksHighOffset] = high;
  return slot;
}

/// The header of an image of `layout`, read as tvx reads it.
inline DiskHeader headerOf(const std::vector<std::uint8_t> &bytes,
                           const DiskLayout &layout) {
  DiskImage image(std::make_unique<MemorySource>(bytes), layout);
  return readDiskHeader(image);
}

inline DiskHeader headerOf(const D64Builder &builder) {
  return headerOf(builder.bytes(), D64Layout);
}

/// Every entry a reader lists after its header, "BLOCKS NAME TYPE" each,
/// the name's trailing blanks cut; a free slot shows nothing.
inline std::vector<std::string> entryLines(ImageReader &reader) {
  std::vector<std::string> lines;
  Directory &directory = reader.directory();
  while (!directory.ended()) {
    const SlotGroup group = directory.next();
    for (const DirectoryEntry &entry : group.entries()) {
      if (entry.skip)
        continue;
      std::string name(entry.name());
      name.erase(name.find_last_not_of(' ') + 1);
      lines.push_back(std::to_string(entry.blockCount) + " " + name + " " +
                      std::string(entry.typeText));
    }
  }
  return lines;
}

} // namespace tvx::test
