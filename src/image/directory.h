// A directory as the listing walks it, a group of slots at a time, and the
// one a disk holds: the chain of directory sectors, slot decoding and the
// walk's rules.
#pragma once

#include "image/disk_image.h"
#include "image/petscii.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tvx {

inline constexpr std::size_t SlotsPerSector = 8;
inline constexpr std::size_t SlotStride = 32;
inline constexpr std::size_t FirstSlotOffset = 2; // after the sector's link
inline constexpr std::size_t SlotSize = 30;
inline constexpr std::size_t SlotTypeOffset = 0;
inline constexpr std::size_t SlotNameOffset = 3;
inline constexpr std::size_t SlotNameLength = 16;
inline constexpr std::size_t SlotBlocksLowOffset = 28;
inline constexpr std::size_t SlotBlocksHighOffset = 29;

static_assert(FirstSlotOffset + (SlotsPerSector - 1) * SlotStride + SlotSize ==
              SectorSize);

/// One decoded slot. Its texts are views: the type text points into the
/// type table, so decoding allocates nothing.
struct DirectoryEntry {
  /// "PRG", "*SEQ<", ... from this slot's type row, or the walk's last type
  /// text when the type byte has no row.
  std::string_view typeText;
  /// This slot's own type row starts with "*". A carried-over text is never
  /// a splat, even when it starts with "*".
  bool splat = false;
  bool skip = false; // type byte 0: the slot prints nothing
  std::uint16_t blockCount = 0;

  /// Code page 437, 0 to 16 characters.
  std::string_view name() const { return {nameBytes.data(), nameLength}; }

  std::array<char, SlotNameLength> nameBytes; // only nameLength are set
  std::size_t nameLength = 0;
};

/// Sets the entry's name from 16 PETSCII bytes: 0xA0 and every other byte
/// without a rule vanish. Inline: every kind's entries decode their names.
inline void decodeName(std::span<const std::uint8_t, SlotNameLength> bytes,
                       DirectoryEntry &entry) {
  std::size_t length = 0; // a local, so the stores below cannot alias it
  for (std::uint8_t byte : bytes) {
    // 0xA0 and every other byte without a rule vanish from file names:
    // each byte is stored, and kept only where it has a rule. The store
    // never passes the last byte, as a byte ahead of it is never kept.
    const PetsciiRule &rule = PetsciiTable[byte];
    entry.nameBytes[length] = static_cast<char>(rule.value);
    length += rule.present ? 1u : 0u;
  }
  entry.nameLength = length;
}

/// The text of a type byte that has a row in the type table ("PRG",
/// "SEQ<", "*USR", ...); empty for one that has none.
std::string_view typeTextOfByte(std::uint8_t typeByte);

/// Decodes one 30-byte slot. A type byte with a row in the type table sets
/// `lastTypeText`; one without a row shows it.
DirectoryEntry decodeSlot(std::span<const std::uint8_t, SlotSize> slot,
                          std::string_view &lastTypeText);

/// The end test after a sector's eighth slot.
constexpr bool endsChain(SectorLink next) {
  constexpr std::uint8_t LastSectorMarker = 255;
  return (next.track == 0 && next.sector == LastSectorMarker) ||
         next.sector == 0;
}

/// The chain of directory sectors from the header's first link. A chain
/// that comes back to a sector already listed ends there, as if it had ended
/// normally, so each sector is listed at most once.
class DirectoryChain {
public:
  explicit DirectoryChain(SectorLink first) : current_(first) {}

  /// The sector to list next, or none once the chain has ended.
  std::optional<SectorLink> current() const { return current_; }

  /// Moves on past the current sector, whose link is `next`.
  void advance(SectorLink next);

private:
  static std::size_t indexOf(SectorLink link) {
    return std::size_t{link.track} * 256u + link.sector;
  }

  std::optional<SectorLink> current_;
  // Every link a byte pair can hold, so no link can fall outside it.
  std::bitset<256 * 256> listed_;
};

/// The slots that the listing takes between two Escape checks: a directory
/// sector's eight, or up to eight of a tape's.
struct SlotGroup {
  std::array<DirectoryEntry, SlotsPerSector> slots;
  std::size_t count = 0;

  std::span<const DirectoryEntry> entries() const {
    return {slots.data(), count};
  }
};

/// A directory of any kind, walked without knowing which.
class Directory {
public:
  virtual ~Directory() = default;
  /// Whether every group has been read.
  virtual bool ended() const = 0;
  /// Reads and decodes the next group; only while not ended.
  virtual SlotGroup next() = 0;
};

/// The 30 bytes of slot `n` (0 to 7) of a directory sector.
inline std::span<const std::uint8_t, SlotSize> slotOf(const SectorBytes &sector,
                                                      std::size_t n) {
  return std::span<const std::uint8_t, SlotSize>(
      sector.data() + FirstSlotOffset + n * SlotStride, SlotSize);
}

/// A disk's directory: the chain of sectors from `first`, each read whole
/// before its slots are decoded, the last type text carried from slot to
/// slot for the whole walk.
class SectorDirectory final : public Directory {
public:
  SectorDirectory(DiskImage &image, SectorLink first)
      : image_(image), chain_(first) {}
  bool ended() const override { return !chain_.current(); }
  SlotGroup next() override;

private:
  DiskImage &image_;
  DirectoryChain chain_;
  std::string_view lastTypeText_;
};

} // namespace tvx
