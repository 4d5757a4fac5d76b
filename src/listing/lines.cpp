// The layout of every line the listing prints.
#include "listing/lines.h"

#include "base/ascii.h"
#include "console/console_output.h"
#include "listing/texts.h"

#include <algorithm>
#include <charconv>

namespace tvx {
namespace {

// Lays out a listing's text and hands it to the console piece by piece. The header and free-block
// lines are written from their parts, while an entry line is first formatted whole in a fixed
// buffer and then written as one piece. The formatting functions leave out the line end, which the
// print functions add.
constexpr char Quote = '"';

} // namespace

void printHeaderLines(ConsoleOutput &out, const DiskHeader &header,
                      std::string_view imageName) {
  out.writePiece(texts::DiskImage);
  out.writeHostPiece(imageName);
  out.lineEnd();
  const HeaderLinePieces line = headerLinePieces(header);
  for (std::string_view piece : line.all())
    out.writePiece(piece);
  out.lineEnd();
}

HeaderLinePieces headerLinePieces(const DiskHeader &header) {
  if (!header.hasId)
    return {{"0 ", "\"", header.diskName, "\"", " "}, 5};
  // The pieces are views, not copies, so the texts behind them must outlive the result.
  return {{"0 ", "\"", header.diskName, "\"", " ", header.diskId,
           header.dosType, " "},
          8};
}

EntryLine formatEntryLine(const DirectoryEntry &entry) {
  // Every part has its column: the count fits its five, so the name's quote
  // is always at column 6 and the type text at 25 (24 for a splat).
  EntryLine line;
  // The gaps after a short count and a short name are not written again below, so they must be
  // blank beforehand.
  line.bytes_.fill(Blank);
  char *text = line.bytes_.data();
  std::to_chars(text, text + BlockCountWidth, entry.blockCount);
  text[BlockCountWidth] = Quote;
  std::string_view name = entry.name();
  char *nameEnd = std::copy(name.begin(), name.end(), text + NameColumn);
  *nameEnd = Quote;
  // Counted from 0, PRG starts at 24 and a splat's *PRG at 23, so the letters line up and both
  // lines are 27 long.
  std::size_t typeColumn = TypeColumn - (entry.splat ? 1 : 0);
  std::copy(entry.typeText.begin(), entry.typeText.end(), text + typeColumn);
  line.length_ = typeColumn + entry.typeText.size();
  return line;
}

void printEntryLine(ConsoleOutput &out, const DirectoryEntry &entry) {
  out.writePiece(formatEntryLine(entry).text());
  out.lineEnd();
}

void printFreeBlocksLine(ConsoleOutput &out, const DiskHeader &header) {
  if (header.freeBlocks) {
    std::array<char, 16> digits{};
    char *end =
        std::to_chars(digits.begin(), digits.end(), *header.freeBlocks).ptr;
    out.writePiece(std::string(digits.begin(), end).append(texts::BlocksFree));
    out.lineEnd();
  }
  out.lineEnd();
}

} // namespace tvx
