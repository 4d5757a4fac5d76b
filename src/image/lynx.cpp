// Lynx directories: lines ended by CR, numbers padded with blanks.
#include "image/lynx.h"

#include "base/byte_buffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// How many bytes a line's CR is looked for in at once.
constexpr std::size_t LookAhead = 16;

/// Bytes after the CR that follows a directory's area, so that the bytes
/// looked at from anywhere in the area, and the one after them, stay in
/// its buffer.
constexpr std::size_t AreaPadding = LookAhead;

/// The directory's lines, read in place from its area: each number is
/// read as its line is walked, so that most bytes are looked at once. A CR
/// follows the area, so that no walk over a line's bytes passes its end: a
/// line that ends there has no CR of its own.
class EntryCursor {
public:
  /// `area` must be followed by a CR; where entries are read, by
  /// `AreaPadding` more bytes.
  EntryCursor(std::span<const std::uint8_t> area, std::size_t from)
      : start_(area.data()), at_(start_ + std::min(from, area.size())),
        end_(start_ + area.size()) {}

  /// Where the next line starts, from the area's start.
  std::size_t offset() const { return static_cast<std::size_t>(at_ - start_); }

  /// What an entry's lines hold.
  struct Entry {
    std::span<const std::uint8_t> name;
    std::uint32_t blocks;
    std::uint8_t letter; // the type line's first byte that is no blank
  };

  /// The lines of one entry: its name (at most 16 bytes), its blocks, its
  /// type, then the last block's use and, for a relative file, the size of
  /// its records, passed whatever they hold (a missing one does not
  /// matter). None where one of the first three is missing or not of its
  /// form. Walked with the place in a local, which the entry's stores
  /// cannot touch.
  std::optional<Entry> entry() {
    static_assert(LongestName == LookAhead);
    const std::uint8_t *p = at_;
    // The name: its CR is told by its 16 bytes and the byte after them.
    std::size_t length = LongestName;
    if (unsigned found = crsIn16(p))
      length = static_cast<std::size_t>(std::countr_zero(found));
    else if (p[LongestName] != Cr)
      return std::nullopt; // longer than a name
    if (p + length == end_)
      return std::nullopt; // the area's end
    Entry entry{{p, length}, 0, 0};
    p += length + 1;
    // The blocks: blanks, 1 to 5 digits, blanks, and the line's CR.
    p = skipBlanks(p);
    std::size_t digits = 0;
    for (; isDigit(*p); ++p, ++digits) {
      if (digits == MostNumberDigits)
        return std::nullopt;
      entry.blocks = entry.blocks * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    p = skipBlanks(p);
    if (digits == 0 || *p != Cr || p == end_)
      return std::nullopt;
    // The type: mostly the letter is all its line holds.
    p = skipBlanks(p + 1);
    if (*p == Cr) // a blank line, or the area's end
      return std::nullopt;
    entry.letter = *p;
    if (p[1] == Cr && p + 1 != end_)
      p += 2;
    else if (!(p = passLine(p)))
      return std::nullopt;
    p = passLine(p);
    if (p && (entry.letter & ~0x20u) == RelativeLetter)
      p = passLine(p);
    at_ = p ? p : end_;
    return entry;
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

private:
  /// Past the line from `p` on, whatever it holds; null where it has no
  /// CR before the area ends.
  const std::uint8_t *passLine(const std::uint8_t *p) const {
    // Mostly a short number: its CR lies within the next 16 bytes, which
    // one look tells; the area's padding keeps them in its buffer.
    const std::uint8_t *cr;
    if (unsigned found = crsIn16(p))
      cr = p + std::countr_zero(found);
    else
      cr = static_cast<const std::uint8_t *>(
          std::memchr(p, Cr, static_cast<std::size_t>(end_ - p) + 1));
    return cr == end_ ? nullptr : cr + 1;
  }
  /// A bit for each of the 16 bytes from `p`, the first lowest: the
  /// lowest set stands for the first CR among them; none where there is
  /// none.
  static unsigned crsIn16(const std::uint8_t *p) {
    static_assert(LookAhead == 16);
#if defined(__SSE2__)
    // One compare of all 16, each byte's result gathered into a bit.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(Cr)))));
#else
    // Two words, each telling its first CR.
    constexpr unsigned Word = sizeof(std::uint64_t);
    if (std::uint64_t found = crsIn(p))
      return 1u << (static_cast<unsigned>(std::countr_zero(found)) / 8);
    if (std::uint64_t later = crsIn(p + Word))
      return 1u << (Word + static_cast<unsigned>(std::countr_zero(later)) / 8);
    return 0;
#endif
  }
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
  ByteBuffer area; // and a CR after it, then AreaPadding bytes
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
  area.resize(static_cast<std::size_t>(header->areaEnd) + 1 + AreaPadding);
  directory.areaLength = bytes.readAt(
      0, std::span(area.data(), static_cast<std::size_t>(header->areaEnd)));
  area.data()[directory.areaLength] = Cr;
  std::fill_n(area.data() + directory.areaLength + 1, AreaPadding,
              std::uint8_t{0});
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
    std::optional<EntryCursor::Entry> lines = cursor_->entry();
    std::string_view text = lines ? typeTextOfLetter(lines->letter) : "";
    if (text.empty())
      return end();
    decodeShortName(lines->name, entry);
    entry.typeText = text;
    entry.blockCount = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(lines->blocks, 0xFFFF));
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
