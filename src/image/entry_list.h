// The directory of a tape as recorded or of an archive of files: entries
// found one after another, each shown as a disk's slot is, under a header
// line with no name, ID or free blocks.
#pragma once

#include "image/directory.h"
#include "image/image_reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace tvx {

/// The blocks a 1541 needs for `n` bytes of a file held whole: 254 bytes
/// a block.
constexpr std::uint16_t blocksFor(std::uint64_t n) {
  constexpr std::uint64_t BlockDataBytes = 254;
  constexpr std::uint64_t Most = 0xFFFF;
  return static_cast<std::uint16_t>(
      n == 0 ? 0 : std::min(Most, (n + BlockDataBytes - 1) / BlockDataBytes));
}

/// "PRG", "SEQ", "USR", "REL" or "DEL" for the letter P, S, U, R or D in
/// either case; empty for any other byte. Inline and looked up in a table:
/// entries are read a few bytes each.
inline std::string_view typeTextOfLetter(std::uint8_t letter) {
  static constexpr std::string_view Texts[] = {{},    "PRG", "SEQ",
                                               "USR", "REL", "DEL"};
  static constexpr auto ByLetter = [] {
    std::array<std::uint8_t, 256> table{};
    constexpr std::pair<char, std::uint8_t> Letters[] = {
        {'P', 1}, {'S', 2}, {'U', 3}, {'R', 4}, {'D', 5}};
    for (auto [upper, text] : Letters) {
      table[static_cast<std::uint8_t>(upper)] = text;
      table[static_cast<std::uint8_t>(upper | 0x20)] = text; // lower case
    }
    return table;
  }();
  return Texts[ByLetter[letter]];
}

/// Sets the entry's name from fewer than 16 bytes, padded with 00.
void decodePaddedName(std::span<const std::uint8_t> bytes,
                      DirectoryEntry &entry);

/// Sets the entry's name from up to 16 PETSCII bytes, as a disk's file name
/// is decoded: 0xA0, 0x00 and every other byte without a rule vanish.
inline void decodeShortName(std::span<const std::uint8_t> bytes,
                            DirectoryEntry &entry) {
  if (bytes.size() >= SlotNameLength)
    decodeName(bytes.first<SlotNameLength>(), entry);
  else
    decodePaddedName(bytes, entry);
}

/// Where entries come from: the bytes they are read from, one entry at a
/// time.
class EntrySource {
public:
  explicit EntrySource(std::unique_ptr<ByteSource> bytes)
      : bytes_(std::move(bytes)) {}
  virtual ~EntrySource() = default;
  /// The next entry; false once there are no more.
  virtual bool next(DirectoryEntry &entry) = 0;
  /// The next entries into `slots`, as many as there are room for; how
  /// many, fewer once there are no more. A source whose entries are a few
  /// bytes each reads them in one call.
  virtual std::size_t nextEntries(std::span<DirectoryEntry> slots) {
    std::size_t count = 0;
    while (count < slots.size() && next(slots[count]))
      ++count;
    return count;
  }
  void close() { bytes_->close(); }

protected:
  ByteSource &bytes() { return *bytes_; }

private:
  std::unique_ptr<ByteSource> bytes_;
};

/// A reader of entries: the header line `0 "" `, no free-block line, and
/// the entries in groups of eight between two Escape checks, each found
/// only as the walk comes to it.
std::unique_ptr<ImageReader> readEntries(std::unique_ptr<EntrySource> source);

} // namespace tvx
