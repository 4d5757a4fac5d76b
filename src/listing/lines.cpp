// The layout of every line the listing prints.
#include "listing/lines.h"

#include "console/console_output.h"

#include <algorithm>
#include <charconv>

namespace tvx {
namespace {

constexpr char Blank = ' ';
constexpr char Quote = '"';
constexpr std::string_view FreeBlocksSuffix = " BLOCKS FREE";

/// Appends text to a fixed buffer; the layout rules keep it within bounds.
class LineWriter {
public:
  LineWriter(char *at) : at_(at) {}
  void put(char c) { *at_++ = c; }
  void put(std::string_view text) {
    at_ = std::copy(text.begin(), text.end(), at_);
  }
  void blanks(std::size_t count) { at_ = std::fill_n(at_, count, Blank); }
  template <class Number> void number(Number value) {
    at_ = std::to_chars(at_, at_ + 10, value).ptr;
  }
  char *end() const { return at_; }

private:
  char *at_;
};

} // namespace

void printHeaderLines(ConsoleOutput &out, const DiskHeader &header,
                      std::string_view imageName) {
  out.writePiece("Disk image ");
  out.writeHostPiece(imageName);
  out.lineEnd();
  for (std::string_view piece : headerLinePieces(header))
    out.writePiece(piece);
  out.lineEnd();
}

std::array<std::string_view, HeaderLinePieceCount>
headerLinePieces(const DiskHeader &header) {
  return {"0 ", "\"",          header.diskName, "\"",
          " ",  header.diskId, header.dosType,  " "};
}

EntryLine formatEntryLine(const DirectoryEntry &entry) {
  EntryLine line;
  LineWriter w(line.bytes_.data());
  w.number(entry.blockCount);
  auto digits = static_cast<std::size_t>(w.end() - line.bytes_.data());
  w.blanks(BlockCountWidth - std::min(digits, BlockCountWidth));
  w.put(Quote);
  w.put(entry.name());
  w.put(Quote);
  w.blanks(NameFieldWidth - entry.name().size() - (entry.splat ? 1 : 0));
  w.put(entry.typeText);
  line.length_ = static_cast<std::size_t>(w.end() - line.bytes_.data());
  return line;
}

void printEntryLine(ConsoleOutput &out, const DirectoryEntry &entry) {
  out.writePiece(formatEntryLine(entry).text());
  out.lineEnd();
}

void printFreeBlocksLine(ConsoleOutput &out, const DiskHeader &header) {
  std::array<char, 32> bytes{};
  LineWriter w(bytes.data());
  w.number(header.freeBlocks);
  w.put(FreeBlocksSuffix);
  out.writePiece(
      {bytes.data(), static_cast<std::size_t>(w.end() - bytes.data())});
  out.lineEnd();
  out.lineEnd();
}

} // namespace tvx
