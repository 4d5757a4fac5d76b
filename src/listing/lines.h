// The lines of a listing as they look on the screen: the image-name line,
// the header line, the entry lines and the free-block line.
#pragma once

#include "image/directory.h"
#include "image/disk_header.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace tvx {

class ConsoleOutput;

/// "Disk image " and the name, then the header line.
void printHeaderLines(ConsoleOutput &out, const DiskHeader &header,
                      std::string_view imageName);

/// The header line as the pieces that are laid out one by one: "0 ", the
/// quoted disk name and a blank, then the ID, the DOS type and a blank
/// where the header has them (a tape's has not); the line end is not among
/// them.
struct HeaderLinePieces {
  std::array<std::string_view, 8> pieces;
  std::size_t count = 0;
  std::span<const std::string_view> all() const {
    return {pieces.data(), count};
  }
};
HeaderLinePieces headerLinePieces(const DiskHeader &header);

inline constexpr std::size_t BlockCountWidth = 5; // "65535" fills it
inline constexpr std::size_t NameColumn = BlockCountWidth + 1; // after '"'
inline constexpr std::size_t NameFieldWidth = 17; // name and the blanks after
inline constexpr std::size_t TypeColumn = NameColumn + 1 + NameFieldWidth;
inline constexpr std::size_t LongestTypeText = 5; // "*PRG<"
inline constexpr std::size_t LongestEntryLine = TypeColumn + LongestTypeText;

/// An entry line in a buffer of its own: formatting allocates nothing.
class EntryLine {
public:
  std::string_view text() const { return {bytes_.data(), length_}; }

private:
  friend EntryLine formatEntryLine(const DirectoryEntry &entry);
  std::array<char, LongestEntryLine> bytes_; // only length_ of them are set
  std::size_t length_ = 0;
};

/// The entry line of a slot that is not skipped, without its line end: the
/// block count left-aligned in 5 columns, the quoted name, blanks, and the
/// type text from column 25 (24 for a splat, whose "*" takes column 24).
EntryLine formatEntryLine(const DirectoryEntry &entry);

/// The entry line of `entry` and its line end.
void printEntryLine(ConsoleOutput &out, const DirectoryEntry &entry);

/// The free-block count and " BLOCKS FREE" where the header has a count,
/// then an empty line.
void printFreeBlocksLine(ConsoleOutput &out, const DiskHeader &header);

} // namespace tvx
