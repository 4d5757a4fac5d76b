// GCR decoding: syncs found bit by bit, 5 bits to 4, blocks round the end.
#include "image/g64.h"

#include "base/little_endian.h"
#include "base/starts_with.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tvx {
namespace {

constexpr std::uint8_t G64Signature[] = {'G', 'C', 'R', '-',
                                         '1', '5', '4', '1'};
constexpr std::size_t TrackCountOffset = 9; // entries, half-tracks included
constexpr std::size_t TrackTableOffset = 12;
constexpr std::size_t TrackEntrySize = 4;
constexpr std::size_t TrackLengthSize = 2;

constexpr unsigned SyncBits = 10; // at least this many 1 bits in a row
constexpr unsigned QuintetBits = 5;
constexpr std::uint8_t HeaderBlockId = 0x08;
constexpr std::uint8_t DataBlockId = 0x07;
constexpr std::size_t HeaderSectorAt = 2, HeaderTrackAt = 3;
constexpr std::size_t HeaderBytesUsed = 6; // id, checksum, sector, track, ID
constexpr std::size_t DataBytesUsed = 1 + SectorSize;

constexpr std::uint8_t NoNibble = 0xFF;

/// 5-bit GCR codes to the nibbles they stand for; NoNibble for the 16
/// codes that stand for none.
constexpr std::array<std::uint8_t, 32> buildGcrTable() {
  constexpr std::uint8_t Codes[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F,
                                      0x16, 0x17, 0x09, 0x19, 0x1A, 0x1B,
                                      0x0D, 0x1D, 0x1E, 0x15};
  std::array<std::uint8_t, 32> table{};
  table.fill(NoNibble);
  for (std::uint8_t nibble = 0; nibble < 16; ++nibble)
    table[Codes[nibble]] = nibble;
  return table;
}
constexpr std::array<std::uint8_t, 32> GcrTable = buildGcrTable();

/// Ten bits to the byte their two 5-bit codes stand for, or NoByte.
constexpr std::int16_t NoByte = -1;
constexpr std::array<std::int16_t, 1024> buildByteTable() {
  std::array<std::int16_t, 1024> table{};
  for (unsigned bits = 0; bits < table.size(); ++bits) {
    std::uint8_t high = GcrTable[bits >> QuintetBits];
    std::uint8_t low = GcrTable[bits & 0x1F];
    table[bits] = high == NoNibble || low == NoNibble
                      ? NoByte
                      : static_cast<std::int16_t>(high << 4 | low);
  }
  return table;
}
constexpr std::array<std::int16_t, 1024> GcrByteTable = buildByteTable();

constexpr unsigned BitsPerGcrByte = 2 * QuintetBits;

/// For each of the five bytes a window decodes, ten bits to the byte they
/// stand for already in its place in a word, or a mark in a bit no byte
/// reaches: a window's five bytes are then five lookups or'ed together.
constexpr unsigned PlacedBytes = 5;
constexpr std::uint64_t NoBytePlaced = std::uint64_t{1} << 63;
constexpr auto buildPlacedTable() {
  std::array<std::array<std::uint64_t, 1024>, PlacedBytes> table{};
  for (unsigned k = 0; k < PlacedBytes; ++k)
    for (unsigned bits = 0; bits < 1024; ++bits)
      table[k][bits] =
          GcrByteTable[bits] == NoByte
              ? NoBytePlaced
              : std::uint64_t{static_cast<std::uint8_t>(GcrByteTable[bits])}
                    << 8 * k;
  return table;
}
constexpr auto GcrPlacedTable = buildPlacedTable();
constexpr unsigned TenBits = (1u << BitsPerGcrByte) - 1;
// GCR bytes decoded from one 64-bit window: 50 bits, which the 57 from any
// bit of its first byte on hold.
constexpr unsigned WindowGcrBytes = PlacedBytes;
constexpr unsigned WindowBits = 64;
constexpr std::uint8_t AllOnes = 0xFF;
constexpr std::size_t WordBytes = 8;
// Bytes before a stretch that its window holds too: more than the ones of
// a run too short for a sync fill.
constexpr std::size_t LookBack = 2;
constexpr std::uint64_t LookBackMask = 0xFFFF;

/// Eight bytes from `at` as one number, the first byte highest: the bits in
/// the order they pass the head.
std::uint64_t bitsFrom(const std::uint8_t *at) {
  std::uint64_t word;
  std::memcpy(&word, at, WordBytes);
  if constexpr (std::endian::native == std::endian::little)
    word = __builtin_bswap64(word);
  return word;
}

/// Whether the bits hold a run of SyncBits ones: each step keeps the bits
/// that start a run twice as long.
constexpr bool holdsSync(std::uint64_t bits) {
  std::uint64_t two = bits & bits << 1;
  std::uint64_t four = two & two << 2;
  std::uint64_t eight = four & four << 4;
  return (eight & two << 8) != 0;
}
static_assert(SyncBits == 10 && holdsSync(0x003FF00000000000) &&
              !holdsSync(0x001FF001FF000000) && !holdsSync(0x7FC0000000000000));

/// A track's bits, read round and round.
class TrackBits {
public:
  explicit TrackBits(std::span<const std::uint8_t> bytes)
      : bytes_(bytes), count_(bytes.size() * 8) {}
  std::size_t count() const { return count_; }

  /// The first block start at bit `from` or after it, up to the end of the
  /// data; none where there is none. A block starts at the first 0 bit
  /// after each sync, which may run round the end. A byte at a time: the 1
  /// bits that run into a byte from before are its leading ones, and those
  /// that run on out of it its trailing ones; a run that starts and ends
  /// inside one byte is too short to be a sync, so a byte holds at most one
  /// block start, after its leading ones.
  std::optional<std::size_t> startFrom(std::size_t from) const {
    const std::size_t size = bytes_.size();
    std::size_t ones = onesBefore(from / 8);
    if (ones >= count_)
      return std::nullopt; // all ones: one endless sync, no block
    for (std::size_t i = from / 8; i < size; ++i) {
      std::uint8_t byte = bytes_[i];
      // A stretch with no sync in it is passed six bytes at a time, each
      // looked at in a window with the two bytes before it: a run of ones
      // long enough for a sync that ends in the six either lies in the
      // window or fills the two, so a window without a sync has no block
      // start in its last six bytes. Inside a sync it is not tried: the
      // window would find that sync again.
      if (i >= LookBack && ones < SyncBits) {
        while (i + WordBytes - LookBack <= size) {
          std::uint64_t window = bitsFrom(bytes_.data() + i - LookBack);
          if (holdsSync(window))
            break;
          i += WordBytes - LookBack;
          if (i >= size)
            return std::nullopt;
          // The ones the window ends with: fewer than a sync's, so all of
          // them lie in its last two bytes, which come before the next.
          ones =
              static_cast<std::size_t>(std::countr_one(window & LookBackMask));
        }
        byte = bytes_[i];
      }
      if (byte == AllOnes) {
        ones += 8;
        continue;
      }
      // A byte that is not all ones has at most seven leading ones.
      if (ones + 7 >= SyncBits) {
        auto leading = static_cast<std::size_t>(std::countl_one(byte));
        if (ones + leading >= SyncBits && 8 * i + leading >= from)
          return 8 * i + leading;
      }
      ones = static_cast<std::size_t>(std::countr_one(byte));
    }
    return std::nullopt;
  }

  /// `out.size()` bytes decoded from bit `start` on; false where a 5-bit
  /// code stands for no nibble.
  bool decode(std::size_t start, std::span<std::uint8_t> out) const {
    std::size_t bit = start % count_;
    // Most blocks lie within the data: read them without going round, five
    // bytes from one 64-bit window while eight bytes of data are left.
    if (bit / 8 + out.size() * BitsPerGcrByte / 8 + 8 <= bytes_.size()) {
      const std::uint8_t *data = bytes_.data();
      std::uint8_t *to = out.data();
      std::size_t done = 0;
      // A code for no nibble is looked for once, at the end: every value
      // is or'ed into one, whose sign is set by any NoByte.
      std::int16_t any = 0;
      // Where eight bytes of room are left, the five bytes go out as one
      // word, each looked up in its place.
      std::uint64_t anyPlaced = 0;
      for (; done + WordBytes <= out.size(); done += WindowGcrBytes) {
        std::uint64_t window = bitsFrom(data + bit / 8) << bit % 8;
        std::uint64_t bytes = 0;
        for (unsigned k = 0; k < WindowGcrBytes; ++k)
          bytes |=
              GcrPlacedTable[k]
                            [window >> (WindowBits - (k + 1) * BitsPerGcrByte) &
                             TenBits];
        anyPlaced |= bytes;
        if constexpr (std::endian::native == std::endian::big)
          bytes = __builtin_bswap64(bytes); // byte k at offset k
        std::memcpy(to + done, &bytes, WordBytes);
        bit += WindowGcrBytes * BitsPerGcrByte;
      }
      if (anyPlaced & NoBytePlaced)
        return false;
      for (; done + WindowGcrBytes <= out.size(); done += WindowGcrBytes) {
        // The window's first bit highest: the 57 bits from `bit` on.
        std::uint64_t window = bitsFrom(data + bit / 8) << bit % 8;
        for (unsigned k = 0; k < WindowGcrBytes; ++k) {
          std::int16_t value =
              GcrByteTable[window >> (WindowBits - (k + 1) * BitsPerGcrByte) &
                           TenBits];
          any = static_cast<std::int16_t>(any | value);
          to[done + k] = static_cast<std::uint8_t>(value);
        }
        bit += WindowGcrBytes * BitsPerGcrByte;
      }
      if (any < 0)
        return false;
      for (std::uint8_t &byte : out.subspan(done)) {
        const std::uint8_t *at = data + bit / 8;
        unsigned window = unsigned{at[0]} << 16 | unsigned{at[1]} << 8 | at[2];
        std::int16_t value =
            GcrByteTable[window >> (24 - BitsPerGcrByte - bit % 8) & 0x3FF];
        if (value == NoByte)
          return false;
        byte = static_cast<std::uint8_t>(value);
        bit += BitsPerGcrByte;
      }
      return true;
    }
    for (std::uint8_t &byte : out) {
      std::int16_t value = GcrByteTable[tenBitsAt(bit)];
      if (value == NoByte)
        return false;
      byte = static_cast<std::uint8_t>(value);
      bit = (bit + BitsPerGcrByte) % count_;
    }
    return true;
  }

private:
  /// The 1 bits just before byte `at`, as many as tell whether a sync
  /// runs into it: before the first byte, those the data ends with.
  std::size_t onesBefore(std::size_t at) const {
    std::size_t ones = 0;
    for (std::size_t i = at; i-- > 0;) {
      ones += static_cast<std::size_t>(std::countr_one(bytes_[i]));
      if (bytes_[i] != AllOnes || ones >= SyncBits)
        return ones;
    }
    for (std::size_t i = bytes_.size(); i-- > 0;) {
      ones += static_cast<std::size_t>(std::countr_one(bytes_[i]));
      if (bytes_[i] != AllOnes)
        break;
    }
    return ones;
  }

  /// The ten bits from `bit` on: within the three bytes from its own,
  /// which follow each other round the end.
  unsigned tenBitsAt(std::size_t bit) const {
    std::size_t n = bytes_.size();
    std::size_t at = bit / 8;
    unsigned window = unsigned{bytes_[at]} << 16 |
                      unsigned{bytes_[(at + 1) % n]} << 8 |
                      unsigned{bytes_[(at + 2) % n]};
    return window >> (24 - BitsPerGcrByte - bit % 8) & 0x3FF;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t count_;
};

} // namespace

TrackSectors decodeGcrTrack(std::span<const std::uint8_t> bytes, unsigned track,
                            unsigned sectors) {
  TrackSectors found;
  TrackBits bits(bytes);
  if (bits.count() == 0)
    return found;
  const std::optional<std::size_t> first = bits.startFrom(0);
  if (!first)
    return found;
  std::array<bool, std::tuple_size_v<TrackSectors>> tried{};
  sectors = std::min<unsigned>(sectors, static_cast<unsigned>(tried.size()));
  // The blocks in order, each a header or not, and a header's data block
  // the one after it, round the end the first. Codes that stand for
  // nibbles hold no more than eight 1 bits in a row, so no block starts
  // inside bytes that decoded after a block's start: the search for the
  // next one starts after them. `clear` is the last bit known to start
  // none after `at`.
  std::size_t at = *first;
  std::size_t clear = at;
  for (;;) {
    std::array<std::uint8_t, HeaderBytesUsed> header;
    // The block's first byte says what it is; most are data blocks.
    bool isHeader = false;
    if (bits.decode(at, std::span(header).first(1))) {
      clear = std::max(clear, at + BitsPerGcrByte);
      if (header[0] == HeaderBlockId && bits.decode(at, header)) {
        clear = std::max(clear, at + HeaderBytesUsed * BitsPerGcrByte);
        isHeader = header[HeaderTrackAt] == track;
      }
    }
    std::optional<std::size_t> next =
        clear + 1 < bits.count() ? bits.startFrom(clear + 1) : std::nullopt;
    const std::size_t following = next.value_or(*first);
    std::size_t followingClear = following;
    const unsigned sector = isHeader ? header[HeaderSectorAt] : sectors;
    if (sector < sectors && !tried[sector]) {
      // The first header decides; a later copy is not tried.
      tried[sector] = true;
      std::array<std::uint8_t, DataBytesUsed> block;
      if (bits.decode(following, block)) {
        followingClear = following + DataBytesUsed * BitsPerGcrByte;
        if (block[0] == DataBlockId) {
          SectorBytes &out = found[sector].emplace();
          std::copy(block.begin() + 1, block.end(), out.begin());
        }
      }
    }
    if (!next)
      return found;
    at = following;
    clear = followingClear;
  }
}

bool isG64(std::span<const std::uint8_t> start) {
  return startsWith(start, G64Signature);
}

G64Source::G64Source(std::unique_ptr<ByteSource> file)
    : file_(std::move(file)) {}

G64Source::G64Source(std::vector<std::uint8_t> file)
    : G64Source(std::make_unique<MemorySource>(std::move(file))) {}

ByteBuffer G64Source::trackData(unsigned number) {
  std::array<std::uint8_t, TrackTableOffset> header{};
  if (file_->readAt(0, header) < header.size())
    return {};
  std::size_t entry = 2 * (std::size_t{number} - 1); // full tracks only
  if (entry >= header[TrackCountOffset])
    return {};
  std::array<std::uint8_t, TrackEntrySize> offsetBytes{};
  if (file_->readAt(TrackTableOffset + TrackEntrySize * entry, offsetBytes) <
      offsetBytes.size())
    return {};
  std::uint64_t offset = little32(offsetBytes);
  std::array<std::uint8_t, TrackLengthSize> lengthBytes{};
  if (offset == 0 || file_->readAt(offset, lengthBytes) < lengthBytes.size())
    return {};
  std::size_t length = little16(lengthBytes);
  // Filled from the file alone: never zeroed first.
  ByteBuffer data;
  data.resize(length);
  data.resize(
      file_->readAt(offset + TrackLengthSize, std::span(data.data(), length)));
  return data;
}

const TrackSectors &G64Source::track(unsigned number) {
  std::unique_ptr<TrackSectors> &decoded = tracks_[number];
  if (!decoded)
    decoded = std::make_unique<TrackSectors>(decodeGcrTrack(
        trackData(number).bytes(), number, G64Layout.sectorsOnTrack(number)));
  return *decoded;
}

std::size_t G64Source::readAt(std::uint64_t offset,
                              std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size() && offset + done < size()) {
    std::uint64_t sectorIndex = (offset + done) / SectorSize;
    std::size_t within = (offset + done) % SectorSize;
    // The track and sector that hold this sector index: a directory's
    // sectors are read one after another, mostly on one track.
    unsigned number = lastTrack_;
    if (G64Layout.sectorOffset(number, 0).value_or(0) / SectorSize >
        sectorIndex)
      number = 1;
    while (G64Layout.sectorOffset(number + 1, 0).value_or(~0ull) / SectorSize <=
           sectorIndex)
      ++number;
    lastTrack_ = number;
    auto first = G64Layout.sectorOffset(number, 0).value_or(0) / SectorSize;
    auto sector = static_cast<std::size_t>(sectorIndex - first);
    std::size_t count = std::min(out.size() - done, SectorSize - within);
    const std::optional<SectorBytes> &bytes = track(number)[sector];
    if (bytes)
      std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(within), count,
                  out.begin() + static_cast<std::ptrdiff_t>(done));
    else
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), count, 0);
    done += count;
  }
  return done;
}

std::uint64_t G64Source::size() { return G64Layout.sectorCount() * SectorSize; }

} // namespace tvx
