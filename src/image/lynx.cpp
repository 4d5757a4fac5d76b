// Lynx directories: lines ended by CR, numbers padded with blanks.
#include "image/lynx.h"

#include "base/byte_buffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

namespace tvx {
namespace {

constexpr std::uint8_t StubAddress[] = {0x01, 0x08}; // BASIC's, little endian
constexpr std::size_t StubEnd = 1024;
constexpr std::size_t StubZeros = 3; // the end of the BASIC program
constexpr std::uint8_t Cr = 0x0D;
constexpr std::uint8_t Blank = ' ';
constexpr std::size_t HeaderLineWithin = 80;
constexpr std::size_t MostSizeDigits = 3;
constexpr std::size_t MostNumberDigits = 5;
constexpr std::string_view Signature = "LYNX";
constexpr std::uint64_t BlockBytes = 254;
constexpr std::size_t LongestName = 16;
constexpr std::uint8_t RelativeLetter = 'R';

/// The text a number line holds, or a header line's start: blanks, digits,
/// blanks. The digits' value and where the blanks after them end; none
/// where there are no digits or more than `most`.
struct Number {
  std::uint32_t value;
  std::size_t end;
};
std::optional<Number> numberAt(std::span<const std::uint8_t> line,
                               std::size_t most) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == Blank)
    ++i;
  std::size_t digits = 0;
  std::uint32_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
    if (digits == most)
      return std::nullopt;
    value = value * 10 + (line[i] - '0');
  }
  if (digits == 0)
    return std::nullopt;
  while (i < line.size() && line[i] == Blank)
    ++i;
  return Number{value, i};
}

bool holdsSignature(std::span<const std::uint8_t> text) {
  return std::search(text.begin(), text.end(), Signature.begin(),
                     Signature.end(), [](std::uint8_t byte, char letter) {
                       return (byte & ~0x20u) == static_cast<unsigned>(letter);
                     }) != text.end();
}

/// The directory's lines, read in place from its area: each number is
/// read as its line is walked, so that most bytes are looked at once. A CR
/// follows the area, so that no walk over a line's bytes passes its end: a
/// line that ends there has no CR of its own.
class EntryCursor {
public:
  /// `area` must be followed by a CR.
  EntryCursor(std::span<const std::uint8_t> area, std::size_t from)
      : start_(area.data()), at_(start_ + std::min(from, area.size())),
        end_(start_ + area.size()) {}

  /// Where the next line starts, from the area's start.
  std::size_t offset() const { return static_cast<std::size_t>(at_ - start_); }

  /// A name's line: at most 16 bytes and its CR, mostly told by the two
  /// words of the name and the byte after them.
  std::optional<std::span<const std::uint8_t>> nameLine() {
    constexpr std::size_t Word = sizeof(std::uint64_t);
    static_assert(LongestName == 2 * Word);
    if (end_ - at_ <= static_cast<std::ptrdiff_t>(LongestName))
      return line(LongestName);
    std::size_t length = LongestName;
    if (std::uint64_t found = crsIn(at_))
      length = static_cast<std::size_t>(std::countr_zero(found)) / 8;
    else if (std::uint64_t later = crsIn(at_ + Word))
      length = Word + static_cast<std::size_t>(std::countr_zero(later)) / 8;
    else if (at_[LongestName] != Cr)
      return std::nullopt; // longer than a name
    std::span<const std::uint8_t> found(at_, length);
    at_ += length + 1;
    return found;
  }

  /// A line of at most `most` bytes without its CR; none where it is
  /// longer or has no CR before the area ends.
  std::optional<std::span<const std::uint8_t>> line(std::size_t most) {
    std::size_t within =
        std::min(static_cast<std::size_t>(end_ - at_), most + 1);
    // The library's search for one byte is the fastest there is.
    const auto *cr =
        static_cast<const std::uint8_t *>(std::memchr(at_, Cr, within));
    if (!cr)
      return std::nullopt;
    std::span<const std::uint8_t> found(at_, cr);
    at_ = cr + 1;
    return found;
  }

  /// Passes a line whatever it holds; where it has no CR, nothing is left
  /// and false is said.
  bool passLine() {
    // Mostly a short number: its CR lies within the next eight bytes,
    // which one word tells.
    if (end_ - at_ >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))) {
      if (std::uint64_t found = crsIn(at_)) {
        at_ += std::countr_zero(found) / 8 + 1;
        return true;
      }
    }
    const auto *cr = static_cast<const std::uint8_t *>(
        std::memchr(at_, Cr, static_cast<std::size_t>(end_ - at_)));
    at_ = cr ? cr + 1 : end_;
    return cr != nullptr;
  }

  /// A number line: blanks, 1 to 5 digits, blanks, and its CR.
  std::optional<std::uint32_t> numberLine() {
    const std::uint8_t *p = skipBlanks(at_);
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; isDigit(*p); ++p, ++digits) {
      if (digits == MostNumberDigits)
        return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    p = skipBlanks(p);
    if (digits == 0 || *p != Cr || p == end_)
      return std::nullopt;
    at_ = p + 1;
    return value;
  }

  /// A type line's first byte that is no blank; none where the line has
  /// none, or no CR.
  std::optional<std::uint8_t> typeLetter() {
    const std::uint8_t *p = skipBlanks(at_);
    if (*p == Cr) // a blank line, or the area's end
      return std::nullopt;
    const std::uint8_t letter = *p;
    // Mostly the letter is all the line holds.
    if (p[1] == Cr && p + 1 != end_) {
      at_ = p + 2;
      return letter;
    }
    at_ = p;
    if (!passLine())
      return std::nullopt;
    return letter;
  }

private:
  /// The eight bytes from `p` with the top bit set in the first that is a
  /// CR, and none before it: a byte is 0 once a CR is taken from each, and
  /// subtracting 1 from every byte borrows first at the first 0 byte.
  static std::uint64_t crsIn(const std::uint8_t *p) {
    constexpr std::uint64_t Ones = 0x0101010101010101, Tops = Ones << 7;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
      word = __builtin_bswap64(word); // the first byte lowest
    word ^= Ones * Cr;
    return (word - Ones) & ~word & Tops;
  }
  static bool isDigit(std::uint8_t byte) {
    return static_cast<std::uint8_t>(byte - '0') <= 9;
  }
  /// Past the blanks from `p` on: the CR after the area stops it.
  static const std::uint8_t *skipBlanks(const std::uint8_t *p) {
    while (*p == Blank)
      ++p;
    return p;
  }

  const std::uint8_t *start_;
  const std::uint8_t *at_;
  const std::uint8_t *end_;
};

/// The directory: its area read whole, the lines after its header and
/// count line, and the count; none where the file is no Lynx.
struct Directory {
  ByteBuffer area; // and a CR after it
  std::size_t areaLength = 0;
  std::size_t entriesAt = 0;
  std::uint32_t count = 0;

  std::span<const std::uint8_t> areaBytes() const {
    return area.bytes().first(areaLength);
  }
};

/// Whether the file can start as a Lynx does: its stub's address, or a
/// header line's first digit after blanks. Most files are told apart here,
/// from a few bytes.
bool startsAsLynx(std::span<const std::uint8_t> start) {
  start = start.first(std::min(start.size(), HeaderLineWithin));
  if (start.size() >= 2 && start[0] == StubAddress[0] &&
      start[1] == StubAddress[1])
    return true;
  std::size_t i = 0;
  while (i < start.size() && start[i] == Blank)
    ++i;
  return i < start.size() && start[i] >= '0' && start[i] <= '9';
}

/// The stub, the header line and the count line lie in these first bytes,
/// mostly.
constexpr std::size_t StartBytes = StubEnd + StubZeros + 1 + HeaderLineWithin;

/// What the first bytes say: where the header line ends, and where the
/// directory's area does.
struct Header {
  std::size_t end;
  std::uint64_t areaEnd;
};

std::optional<Header> headerOf(std::span<const std::uint8_t> start,
                               std::uint64_t size) {
  std::size_t at = 0;
  if (start.size() >= 2 && start[0] == StubAddress[0] &&
      start[1] == StubAddress[1]) {
    const std::uint8_t zeros[StubZeros] = {};
    auto end = start.begin() + static_cast<std::ptrdiff_t>(std::min(
                                   start.size(), StubEnd + StubZeros - 1));
    auto found =
        std::search(start.begin() + 2, end, std::begin(zeros), std::end(zeros));
    if (found == end)
      return std::nullopt;
    at = static_cast<std::size_t>(found - start.begin()) + StubZeros;
    if (at < start.size() && start[at] == Cr)
      ++at;
  }
  // The header line: its CR within 80 bytes of the directory's start.
  std::span<const std::uint8_t> within =
      start.subspan(std::min(at, start.size()));
  within = within.first(std::min(within.size(), HeaderLineWithin));
  auto cr = std::find(within.begin(), within.end(), Cr);
  if (cr == within.end())
    return std::nullopt;
  std::span<const std::uint8_t> header(within.begin(), cr);
  std::optional<Number> blocks = numberAt(header, MostSizeDigits);
  if (!blocks || !holdsSignature(header.subspan(blocks->end)))
    return std::nullopt;
  // The directory's area, from the start of the file.
  return Header{
      at + static_cast<std::size_t>(cr - within.begin()) + 1,
      std::min<std::uint64_t>(
          size, BlockBytes * std::max<std::uint32_t>(blocks->value, 1))};
}

/// The file's first bytes, a CR after them for the cursor.
struct Start {
  std::array<std::uint8_t, StartBytes + 1> bytes;
  std::size_t length;
};

bool readStart(ByteSource &bytes, Start &start) {
  start.length = bytes.readAt(0, std::span(start.bytes).first(StartBytes));
  return startsAsLynx(std::span(start.bytes).first(start.length));
}

std::optional<Directory> readDirectory(ByteSource &bytes) {
  Start start;
  if (!readStart(bytes, start))
    return std::nullopt;
  std::optional<Header> header =
      headerOf(std::span(start.bytes).first(start.length), bytes.size());
  if (!header)
    return std::nullopt;
  // The area read whole at once, a CR after it.
  Directory directory;
  ByteBuffer &area = directory.area;
  area.resize(static_cast<std::size_t>(header->areaEnd) + 1);
  directory.areaLength = bytes.readAt(
      0, std::span(area.data(), static_cast<std::size_t>(header->areaEnd)));
  area.data()[directory.areaLength] = Cr;
  EntryCursor lines(directory.areaBytes(), header->end);
  std::optional<std::uint32_t> count = lines.numberLine();
  if (!count)
    return std::nullopt;
  directory.count = *count;
  directory.entriesAt = lines.offset(); // after the count line's CR
  return directory;
}

class LynxEntries final : public EntrySource {
public:
  explicit LynxEntries(std::unique_ptr<ByteSource> file)
      : EntrySource(std::move(file)) {
    directory_ = readDirectory(bytes());
    if (directory_) {
      cursor_.emplace(directory_->areaBytes(), directory_->entriesAt);
      left_ = directory_->count;
    }
  }

  // Eight at a time: the reading of one is inlined in the loop.
  std::size_t nextEntries(std::span<DirectoryEntry> slots) override {
    std::size_t count = 0;
    while (count < slots.size() && next(slots[count]))
      ++count;
    return count;
  }

  bool next(DirectoryEntry &entry) override {
    if (left_ == 0)
      return false;
    // The name, its blocks and its type: where one is missing or not of
    // its form, the listing ends.
    std::optional<std::span<const std::uint8_t>> name = cursor_->nameLine();
    if (!name)
      return end();
    std::optional<std::uint32_t> count = cursor_->numberLine();
    if (!count)
      return end();
    std::optional<std::uint8_t> letter = cursor_->typeLetter();
    std::string_view text = letter ? typeTextOfLetter(*letter) : "";
    if (text.empty())
      return end();
    // The last block's use, and before it a record's size: a missing last
    // line does not matter.
    cursor_->passLine();
    if ((*letter & ~0x20u) == RelativeLetter)
      cursor_->passLine();
    decodeShortName(*name, entry);
    entry.typeText = text;
    entry.blockCount =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(*count, 0xFFFF));
    --left_;
    return true;
  }

private:
  bool end() {
    left_ = 0;
    return false;
  }

  std::optional<Directory> directory_;
  std::optional<EntryCursor> cursor_;
  std::uint32_t left_ = 0; // the entries the count line says are still to come
};

} // namespace

bool isLynx(ByteSource &bytes) {
  // Told from the first bytes, where the count line mostly ends: the area
  // is read only where that line runs on past them.
  Start start;
  if (!readStart(bytes, start))
    return false;
  std::optional<Header> header =
      headerOf(std::span(start.bytes).first(start.length), bytes.size());
  if (!header)
    return false;
  const auto within = static_cast<std::size_t>(
      std::min<std::uint64_t>(start.length, header->areaEnd));
  start.bytes[within] = Cr;
  EntryCursor lines(std::span(start.bytes).first(within), header->end);
  if (lines.numberLine())
    return true;
  return header->areaEnd > within && readDirectory(bytes).has_value();
}

bool mayBeLynx(std::span<const std::uint8_t> start, std::uint64_t) {
  return startsAsLynx(start);
}

std::unique_ptr<ImageReader> readLynx(std::unique_ptr<ByteSource> file) {
  return readEntries(std::make_unique<LynxEntries>(std::move(file)));
}

} // namespace tvx
