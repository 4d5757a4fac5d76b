// Tar headers, as POSIX ustar lays them out, with GNU's long names and
// base-256 sizes and pax's path records.
#include "archive/tar.h"

#include "base/starts_with.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace tvx {
namespace {

constexpr std::size_t NameAt = 0, NameLength = 100;
constexpr std::size_t SizeAt = 124, SizeLength = 12;
constexpr std::size_t ChecksumAt = 148, ChecksumLength = 8;
constexpr std::size_t TypeAt = 156;
constexpr std::size_t MagicAt = 257;
constexpr std::uint8_t UstarMagic[] = {'u', 's', 't', 'a', 'r'};
// POSIX ustar ends its magic with a NUL; GNU's "ustar  " does not, and
// holds other fields where the prefix would be.
constexpr std::size_t MagicEndAt = MagicAt + 5;
constexpr std::size_t PrefixAt = 345, PrefixLength = 155;

constexpr char RegularFile = '0';
constexpr char OldRegularFile = '\0';
constexpr char GnuLongName = 'L';
constexpr char PaxHeader = 'x';

constexpr std::uint8_t Base256Flag = 0x80;
constexpr std::uint64_t Saturated = std::numeric_limits<std::uint64_t>::max();
// More of a long name or a pax header than this is not read.
constexpr std::size_t LongestRecord = 64 * 1024;

using Header = std::array<std::uint8_t, TarBlockSize>;

/// An octal field: blanks and NULs before, digits up to the first other
/// byte; saturated where it overflows.
std::uint64_t octal(std::span<const std::uint8_t> field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\0'))
    ++i;
  std::uint64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (value > (Saturated >> 3))
      return Saturated;
    value = value << 3 | (field[i] - '0');
  }
  return value;
}

/// A size: octal, or GNU's base-256 where the first byte's top bit is set.
std::uint64_t sizeOf(std::span<const std::uint8_t> field) {
  if (!(field[0] & Base256Flag))
    return octal(field);
  std::uint64_t value = field[0] & static_cast<std::uint8_t>(~Base256Flag);
  for (std::uint8_t byte : field.subspan(1)) {
    if (value > (Saturated >> 8))
      return Saturated;
    value = value << 8 | byte;
  }
  return value;
}

/// The sum of a header's 512 bytes, eight at a time: summed in pairs into
/// 16-bit lanes that cannot overflow over one header.
std::uint32_t sumBytes(std::span<const std::uint8_t> header) {
  constexpr std::uint64_t EvenBytes = 0x00FF00FF00FF00FFull;
  std::uint64_t pairs = 0;
  for (std::size_t at = 0; at < TarBlockSize; at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, header.data() + at, sizeof word);
    pairs += (word & EvenBytes) + ((word >> 8) & EvenBytes);
  }
  std::uint32_t sum = 0;
  for (unsigned lane = 0; lane < 4; ++lane)
    sum += static_cast<std::uint32_t>((pairs >> (16 * lane)) & 0xFFFF);
  return sum;
}
static_assert(TarBlockSize / sizeof(std::uint64_t) * 2 * 0xFF <= 0xFFFF);

/// How many of a header's bytes are negative as signed bytes.
std::uint32_t negativeBytes(std::span<const std::uint8_t> header) {
  std::uint32_t count = 0;
  for (std::uint8_t byte : header.first(TarBlockSize))
    count += static_cast<std::uint32_t>(byte >> 7u);
  return count;
}

bool checksumMatches(std::span<const std::uint8_t> header) {
  // Every byte summed, then the field's own bytes taken for blanks; the
  // signed sum, which old tars wrote, only where the unsigned one misses.
  std::uint32_t sum = sumBytes(header);
  std::uint32_t fieldNegative = 0;
  for (std::uint8_t byte : header.subspan(ChecksumAt, ChecksumLength)) {
    sum += std::uint32_t{' '} - byte;
    fieldNegative += static_cast<std::uint32_t>(byte >> 7u);
  }
  const std::uint64_t stored =
      octal(header.subspan(ChecksumAt, ChecksumLength));
  if (stored == sum)
    return true;
  const std::int64_t signedSum =
      std::int64_t{sum} -
      std::int64_t{256} * (std::int64_t{negativeBytes(header)} - fieldNegative);
  return signedSum >= 0 && stored == static_cast<std::uint64_t>(signedSum);
}

/// A field's text up to its first NUL.
std::string textOf(std::span<const std::uint8_t> field) {
  auto end = std::find(field.begin(), field.end(), 0);
  return std::string(field.begin(), end);
}

/// The value of the "path" record of a pax header's data; none where it
/// has none.
std::optional<std::string> paxPath(std::string_view data) {
  constexpr std::string_view PathKey = "path=";
  while (!data.empty()) {
    // "LENGTH KEY=VALUE\n", LENGTH counting the whole record.
    std::size_t blank = data.find(' ');
    if (blank == std::string_view::npos)
      return std::nullopt;
    std::uint64_t length = 0;
    for (char c : data.substr(0, blank)) {
      if (c < '0' || c > '9' || length > data.size())
        return std::nullopt;
      length = length * 10 + static_cast<unsigned>(c - '0');
    }
    if (length <= blank + 1 || length > data.size())
      return std::nullopt;
    std::string_view record = data.substr(blank + 1, length - blank - 1);
    if (record.ends_with('\n'))
      record.remove_suffix(1);
    if (record.starts_with(PathKey))
      return std::string(record.substr(PathKey.size()));
    data.remove_prefix(length);
  }
  return std::nullopt;
}

std::uint64_t roundedUp(std::uint64_t size) {
  if (size > Saturated - (TarBlockSize - 1))
    return Saturated;
  return (size + TarBlockSize - 1) / TarBlockSize * TarBlockSize;
}

} // namespace

bool isTar(std::span<const std::uint8_t> start) {
  if (start.size() < MagicAt || !startsWith(start.subspan(MagicAt), UstarMagic))
    return false;
  if (start.size() >= TarBlockSize)
    return checksumMatches(start.first(TarBlockSize));
  // A header the end of the file cuts reads as zeros after it.
  Header padded{};
  std::copy(start.begin(), start.end(), padded.begin());
  return checksumMatches(padded);
}

std::optional<TarEntry> TarReader::next() {
  std::optional<std::string> longName;
  while (!ended_) {
    Header header;
    // Past the end of the source a cut header reads as zeros.
    std::size_t got = source_.readAt(at_, header);
    std::fill(header.begin() + static_cast<std::ptrdiff_t>(got), header.end(),
              0);
    if (got == 0 || !checksumMatches(header)) {
      // A zero block's checksum never matches: the end as well.
      ended_ = true;
      break;
    }
    const std::span<const std::uint8_t> h(header);
    const char type = static_cast<char>(h[TypeAt]);
    const std::uint64_t size = sizeOf(h.subspan(SizeAt, SizeLength));
    const std::uint64_t data = at_ + TarBlockSize;
    const std::uint64_t following = roundedUp(size);
    at_ = following > Saturated - data ? Saturated : data + following;
    if (type == GnuLongName || type == PaxHeader) {
      std::vector<std::uint8_t> record(static_cast<std::size_t>(
          std::min<std::uint64_t>(size, LongestRecord)));
      record.resize(source_.readAt(data, record));
      std::string text(record.begin(), record.end());
      if (type == GnuLongName)
        longName = text.substr(0, text.find('\0'));
      else if (std::optional<std::string> path = paxPath(text))
        longName = std::move(path);
      continue;
    }
    std::optional<std::string> name = std::move(longName);
    longName.reset();
    if (type != RegularFile && type != OldRegularFile)
      continue;
    TarEntry entry;
    entry.offset = data;
    entry.size = size;
    if (name) {
      entry.name = std::move(*name);
    } else {
      entry.name = textOf(h.subspan(NameAt, NameLength));
      std::string prefix = h[MagicEndAt] == '\0'
                               ? textOf(h.subspan(PrefixAt, PrefixLength))
                               : std::string();
      if (!prefix.empty())
        entry.name = prefix + "/" + entry.name;
    }
    return entry;
  }
  return std::nullopt;
}

TarMembers::TarMembers(ByteSource &source, ArchiveRun &run, bool asItArrives)
    : source_(source), run_(run), asItArrives_(asItArrives),
      end_(asItArrives ? 0 : source.size()), reader_(source) {}

std::optional<Member> TarMembers::next() {
  while (std::optional<TarEntry> entry = reader_.next()) {
    // A gzip content's end moves as it is read: it is known once reached.
    const std::uint64_t end = asItArrives_ ? source_.size() : end_;
    if (entry->offset > end || entry->size > end - entry->offset)
      break;
    if (asItArrives_) {
      Content content =
          copyStored(source_, entry->offset, entry->size, run_.limits);
      if (content.passedOver)
        continue;
      if (content.bytes.size() < entry->size)
        break; // the content ended within it
      return Member{std::move(entry->name),
                    std::make_unique<MemorySource>(std::move(content.bytes))};
    }
    std::array<std::uint8_t, TarBlockSize> start;
    std::size_t got = source_.readAt(
        entry->offset,
        std::span(start.data(),
                  static_cast<std::size_t>(
                      std::min<std::uint64_t>(entry->size, start.size()))));
    std::span<const std::uint8_t> first(start.data(),
                                        std::min(got, run_.limits.decideAfter));
    if (run_.limits.limitFor &&
        entry->size > run_.limits.limitFor(first, entry->size))
      continue;
    // Read where it lies, as a file's sectors are.
    return Member{
        std::move(entry->name),
        std::make_unique<SliceSource>(source_, entry->offset, entry->size)};
  }
  return std::nullopt;
}

} // namespace tvx
