// GCR decoding: syncs found bit by bit, 5 bits to 4, blocks round the end.
#include "image/g64.h"

#include <algorithm>

namespace tvx {
namespace {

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

std::uint32_t little32(std::span<const std::uint8_t> at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 |
         std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

/// A track's bits, read round and round.
class TrackBits {
public:
  explicit TrackBits(std::span<const std::uint8_t> bytes)
      : bytes_(bytes), count_(bytes.size() * 8) {}
  std::size_t count() const { return count_; }
  unsigned at(std::size_t i) const {
    i %= count_;
    return bytes_[i / 8] >> (7 - i % 8) & 1u;
  }

  /// Where blocks start: at the first 0 bit after each sync, in order from
  /// the start of the data. A sync may run round the end.
  std::vector<std::size_t> blockStarts() const {
    std::vector<std::size_t> starts;
    std::size_t ones = 0; // the 1 bits just before position p
    for (std::size_t i = count_; i-- > 0 && at(i) == 1;)
      ++ones;
    if (ones == count_)
      return starts; // all ones: one endless sync, no block
    for (std::size_t p = 0; p < count_; ++p) {
      if (at(p) == 1) {
        ++ones;
        continue;
      }
      if (ones >= SyncBits)
        starts.push_back(p);
      ones = 0;
    }
    return starts;
  }

  /// `out.size()` bytes decoded from `start` on; false where a 5-bit code
  /// stands for no nibble.
  bool decode(std::size_t start, std::span<std::uint8_t> out) const {
    std::size_t bit = start;
    auto quintet = [&] {
      unsigned code = 0;
      for (unsigned i = 0; i < QuintetBits; ++i)
        code = code << 1 | at(bit++);
      return GcrTable[code];
    };
    for (std::uint8_t &byte : out) {
      std::uint8_t high = quintet();
      std::uint8_t low = quintet();
      if (high == NoNibble || low == NoNibble)
        return false;
      byte = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
  }

private:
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
  std::vector<std::size_t> starts = bits.blockStarts();
  std::array<bool, std::tuple_size_v<TrackSectors>> tried{};
  sectors = std::min<unsigned>(sectors, static_cast<unsigned>(tried.size()));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    std::array<std::uint8_t, HeaderBytesUsed> header;
    if (!bits.decode(starts[i], header) || header[0] != HeaderBlockId ||
        header[HeaderTrackAt] != track)
      continue;
    unsigned sector = header[HeaderSectorAt];
    if (sector >= sectors || tried[sector])
      continue;
    // The first header decides; a later copy is not tried.
    tried[sector] = true;
    std::size_t data = starts[(i + 1) % starts.size()];
    std::array<std::uint8_t, DataBytesUsed> block;
    if (!bits.decode(data, block) || block[0] != DataBlockId)
      continue;
    SectorBytes &out = found[sector].emplace();
    std::copy(block.begin() + 1, block.end(), out.begin());
  }
  return found;
}

std::span<const std::uint8_t> g64TrackData(std::span<const std::uint8_t> file,
                                           unsigned track) {
  if (track < 1 || file.size() <= TrackCountOffset)
    return {};
  std::size_t entry = 2 * (std::size_t{track} - 1); // full tracks only
  if (entry >= file[TrackCountOffset])
    return {};
  std::size_t at = TrackTableOffset + TrackEntrySize * entry;
  if (at + TrackEntrySize > file.size())
    return {};
  std::uint64_t offset = little32(file.subspan(at, TrackEntrySize));
  if (offset == 0 || offset + TrackLengthSize > file.size())
    return {};
  std::size_t start = static_cast<std::size_t>(offset) + TrackLengthSize;
  std::size_t length = file[offset] | std::size_t{file[offset + 1]} << 8;
  return file.subspan(start, std::min(length, file.size() - start));
}

G64Source::G64Source(std::vector<std::uint8_t> file) : file_(std::move(file)) {
  if (file_.size() > G64ReadLimit)
    file_.resize(G64ReadLimit);
}

const TrackSectors &G64Source::track(unsigned number) {
  std::optional<TrackSectors> &decoded = tracks_[number];
  if (!decoded)
    decoded = decodeGcrTrack(g64TrackData(file_, number), number,
                             G64Layout.sectorsOnTrack(number));
  return *decoded;
}

std::size_t G64Source::readAt(std::uint64_t offset,
                              std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size() && offset + done < size()) {
    std::uint64_t sectorIndex = (offset + done) / SectorSize;
    std::size_t within = (offset + done) % SectorSize;
    // The track and sector that hold this sector index.
    unsigned number = 1;
    while (G64Layout.sectorOffset(number + 1, 0).value_or(~0ull) / SectorSize <=
           sectorIndex)
      ++number;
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
