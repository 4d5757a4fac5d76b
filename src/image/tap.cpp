// TAP pulses, as a tape's recording lays them down: leaders that tell the
// tape's speed, short, medium and long pulses, bytes of pulse pairs with
// their check bit, and the ROM's header blocks with their countdowns.
#include "image/tap.h"

#include "base/little_endian.h"
#include "base/starts_with.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tvx {
namespace {

constexpr std::uint8_t TapSignature[] = {'C', '6', '4', '-', 'T', 'A',
                                         'P', 'E', '-', 'R', 'A', 'W'};
constexpr std::size_t VersionAt = 12;
constexpr std::size_t PulsesAt = 20; // the header's length and the rest skipped
constexpr std::uint8_t HalfWaves = 2; // version 2: two values a pulse
constexpr std::uint32_t CyclesPerUnit = 8;
constexpr std::uint32_t LongZero = 2048; // version 0: a 0 byte
constexpr std::size_t LongValueBytes = 3;

// Leaders: a run of at least this many pulses, each within an eighth of
// the first; before any, the ROM's short pulse.
constexpr std::size_t LeaderPulses = 64;
constexpr std::uint32_t RunTolerance = 8;
constexpr std::uint32_t RomShortPulse = 0x30 * CyclesPerUnit;

// A byte: a long and a medium pulse, then nine pairs (eight data bits,
// lowest first, and a check bit), twenty pulses in all.
constexpr std::size_t BytePulses = 20;
constexpr std::size_t ByteBits = 9;

// A header block: a countdown of 1 to 9 bytes, then 192 bytes and their
// check byte.
constexpr std::size_t HeaderData = 192;
constexpr std::size_t HeaderBlock = HeaderData + 1;
constexpr std::uint8_t FirstCopyEnd = 0x81; // a first copy counts to it
constexpr std::uint8_t RepeatEnd = 0x01;    // a repeat to this
constexpr std::size_t LongestCountdown = 9;
constexpr std::uint8_t ProgramType = 1, FixedProgramType = 3, DataType = 4,
                       EndOfTapeType = 5;
constexpr std::size_t StartAt = 1, EndAt = 3, NameAt = 5, NameBytes = 16;
constexpr std::size_t HeaderFields = NameAt + NameBytes; // compared in repeats
constexpr std::uint32_t ProgramOfHeaderShape = 192;
constexpr unsigned DataBlocksOfHeaderShape = 2;
constexpr std::uint64_t LoadAddressBytes = 2;

// The pulses read this much of the file at a time.
constexpr std::size_t ReadChunk = 64 * 1024;
// Pulses decoded ahead of the scan at a time.
constexpr std::size_t HeldPulses = 16 * 1024;
static_assert(HeldPulses > LeaderPulses && HeldPulses > BytePulses);

enum class PulseClass : std::uint8_t { Noise, Short, Medium, Long };

/// The file's pulses in order, decoded many at a time.
class PulseReader {
public:
  explicit PulseReader(ByteSource &file) : file_(file) {
    std::array<std::uint8_t, PulsesAt> header{};
    file_.readAt(0, header);
    version_ = header[VersionAt];
    at_ = PulsesAt;
  }

  /// Up to `room` pulses into `out`; how many, none at the end of the tape.
  std::size_t take(std::uint32_t *out, std::size_t room) {
    std::size_t given = 0;
    while (given < room) {
      // The common case in one tight loop: one byte a pulse.
      if (version_ != HalfWaves) {
        while (given < room && taken_ < held_ && buffer_[taken_] != 0)
          out[given++] = buffer_[taken_++] * CyclesPerUnit;
        if (given == room)
          break;
      }
      std::uint32_t cycles = 0;
      if (!next(cycles))
        break;
      out[given++] = cycles;
    }
    return given;
  }

private:
  /// One pulse, however it is written.
  bool next(std::uint32_t &cycles) {
    if (version_ != HalfWaves)
      return value(cycles);
    std::uint32_t first = 0, second = 0;
    if (!value(first) || !value(second))
      return false; // an unpaired last value is dropped
    cycles = first + second;
    return true;
  }

  bool byte(std::uint8_t &out) {
    if (held_ == taken_) {
      buffer_.resize(ReadChunk);
      held_ = file_.readAt(at_, buffer_);
      at_ += held_;
      taken_ = 0;
      if (held_ == 0)
        return false;
    }
    out = buffer_[taken_++];
    return true;
  }

  bool value(std::uint32_t &cycles) {
    std::uint8_t v = 0;
    if (!byte(v))
      return false;
    if (v != 0) {
      cycles = v * CyclesPerUnit;
      return true;
    }
    if (version_ == 0) {
      cycles = LongZero;
      return true;
    }
    std::array<std::uint8_t, LongValueBytes> bytes{};
    for (std::uint8_t &b : bytes)
      if (!byte(b))
        return false; // fewer than three bytes after it: the end
    cycles = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
             std::uint32_t{bytes[2]} << 16;
    return true;
  }

  ByteSource &file_;
  std::uint8_t version_ = 0;
  std::uint64_t at_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::size_t held_ = 0, taken_ = 0;
};

/// The tape's bytes and the blocks they form, scanned pulse by pulse.
class TapeScan {
public:
  explicit TapeScan(ByteSource &file) : pulses_(file) {}

  /// The next block of bytes: bytes each starting where the one before
  /// ended; false at the end of the tape.
  bool nextBlock(std::vector<std::uint8_t> &block) {
    block.clear();
    std::uint8_t byte = 0;
    std::uint64_t start = 0, end = 0;
    if (hasPending_) {
      hasPending_ = false;
      byte = pending_;
      end = pendingEnd_;
    } else if (!nextByte(byte, start, end)) {
      return false;
    }
    block.push_back(byte);
    std::uint64_t blockEnd = end;
    while (nextByte(byte, start, end)) {
      if (start != blockEnd) {
        // The first byte of the next block.
        pending_ = byte;
        pendingEnd_ = end;
        hasPending_ = true;
        break;
      }
      block.push_back(byte);
      blockEnd = end;
    }
    return true;
  }

private:
  std::uint32_t at(std::size_t i) const { return held_[scan_ + i]; }
  std::size_t ahead() const { return count_ - scan_; }
  /// The scan's place among all the tape's pulses.
  std::uint64_t position() const { return base_ + scan_; }

  /// Whether `count` pulses are held ahead (fewer only at the end of the
  /// tape, and then whether any are), decoding more as needed.
  bool fill(std::size_t count) {
    if (ahead() >= count)
      return true;
    if (!ended_) {
      // What is left moves to the front, and more is decoded after it.
      std::copy(held_.begin() + static_cast<std::ptrdiff_t>(scan_),
                held_.begin() + static_cast<std::ptrdiff_t>(count_),
                held_.begin());
      base_ += scan_;
      count_ -= scan_;
      scan_ = 0;
      while (count_ < count && !ended_) {
        std::size_t got =
            pulses_.take(held_.data() + count_, held_.size() - count_);
        count_ += got;
        ended_ = got == 0;
      }
    }
    return ahead() >= count || (ahead() > 0 && count > 0);
  }

  void advance(std::size_t count) { scan_ += count; }

  /// The next byte and the pulses it takes; false at the end of the tape.
  bool nextByte(std::uint8_t &byte, std::uint64_t &start, std::uint64_t &end) {
    while (fill(BytePulses)) {
      if (takeLeader())
        continue;
      if (takeByte(byte)) {
        end = position();
        start = end - BytePulses;
        return true;
      }
      advance(1);
    }
    return false;
  }

  PulseClass classOf(std::uint32_t c) const {
    if (c < bounds_.noiseBelow)
      return PulseClass::Noise;
    if (c <= bounds_.shortMost)
      return PulseClass::Short;
    if (c <= bounds_.mediumMost)
      return PulseClass::Medium;
    if (c <= bounds_.longMost)
      return PulseClass::Long;
    return PulseClass::Noise;
  }

  /// The classes' bounds for a speed, in cycles: 2c < s is noise, then
  /// 16c < 19s short, 12c < 19s medium, 5c < 11s long, the rest noise.
  struct ClassBounds {
    std::uint64_t noiseBelow, shortMost, mediumMost, longMost;
  };
  static ClassBounds boundsFor(std::uint64_t s) {
    // c < m s / k, in whole cycles: c <= (m s - 1) / k.
    auto most = [s](std::uint64_t m, std::uint64_t k) {
      return m * s == 0 ? 0 : (m * s - 1) / k;
    };
    return {(s + 1) / 2, most(19, 16), most(19, 12), most(11, 5)};
  }

  static bool within(std::uint32_t c, std::uint32_t first) {
    std::uint64_t difference = c > first ? c - first : first - c;
    return difference * RunTolerance <= first;
  }

  /// A leader at the scan: the run of pulses within an eighth of the
  /// first, when it is long enough; its mean becomes the speed.
  bool takeLeader() {
    if (ahead() > 1 && !within(at(1), at(0)))
      return false; // most places: not even two
    fill(LeaderPulses);
    const std::uint32_t first = at(0);
    std::size_t run = 1;
    std::uint64_t sum = first;
    while (run < ahead() && run < LeaderPulses && within(at(run), first))
      sum += at(run++);
    if (run < LeaderPulses)
      return false;
    // Long runs are taken as they come: no more is held than the buffer.
    advance(run);
    while (fill(1) && within(at(0), first)) {
      sum += at(0);
      ++run;
      advance(1);
    }
    bounds_ = boundsFor(sum / run);
    return true;
  }

  /// A byte at the scan: its marker, eight data bits and an odd check.
  bool takeByte(std::uint8_t &byte) {
    if (ahead() < BytePulses || classOf(at(0)) != PulseClass::Long ||
        classOf(at(1)) != PulseClass::Medium)
      return false;
    unsigned value = 0, ones = 0;
    for (std::size_t bit = 0; bit < ByteBits; ++bit) {
      PulseClass a = classOf(at(2 + 2 * bit)), b = classOf(at(3 + 2 * bit));
      unsigned one = 0;
      if (a == PulseClass::Medium && b == PulseClass::Short)
        one = 1;
      else if (a != PulseClass::Short || b != PulseClass::Medium)
        return false;
      value |= one << bit;
      ones += one;
    }
    if (ones % 2 == 0)
      return false;
    byte = static_cast<std::uint8_t>(value);
    advance(BytePulses);
    return true;
  }

  PulseReader pulses_;
  // Decoded pulses, from the one at the scan's place less `scan_`.
  std::vector<std::uint32_t> held_ = std::vector<std::uint32_t>(HeldPulses);
  std::size_t scan_ = 0, count_ = 0;
  std::uint64_t base_ = 0;
  bool ended_ = false;
  ClassBounds bounds_ = boundsFor(RomShortPulse);
  std::uint8_t pending_ = 0;
  std::uint64_t pendingEnd_ = 0;
  bool hasPending_ = false;
};

/// A block's countdown: its length, and whether it counts to a first
/// copy's end; none where the block has no header's shape.
struct Countdown {
  std::size_t length;
  bool firstCopy;
};
std::optional<Countdown> headerShape(std::span<const std::uint8_t> block) {
  if (block.empty())
    return std::nullopt;
  const std::uint8_t top = block[0];
  const bool firstCopy = top >= FirstCopyEnd;
  const std::uint8_t end = firstCopy ? FirstCopyEnd : RepeatEnd;
  if (top < end || top - end + 1u > LongestCountdown)
    return std::nullopt;
  const std::size_t length = top - end + 1u;
  if (block.size() != length + HeaderBlock)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i)
    if (block[i] != top - i)
      return std::nullopt;
  return Countdown{length, firstCopy};
}

class TapEntries final : public EntrySource {
public:
  explicit TapEntries(std::unique_ptr<ByteSource> file)
      : EntrySource(std::move(file)), scan_(bytes()) {}

  bool next(DirectoryEntry &entry) override {
    while (scan_.nextBlock(block_)) {
      std::optional<Countdown> shape = headerShape(block_);
      if (!shape)
        continue;
      std::span<const std::uint8_t> data =
          std::span(block_).subspan(shape->length, HeaderData);
      const std::uint8_t check = block_[shape->length + HeaderData];
      // After a program of the header's own length, its data blocks have
      // the header's shape: not its own repeat, the next two are no header.
      const bool ownRepeat =
          !shape->firstCopy && hasLast_ &&
          std::equal(data.begin(), data.end(), last_.begin());
      if (dataBlocksLeft_ > 0 && !ownRepeat) {
        --dataBlocksLeft_;
        continue;
      }
      std::uint8_t sum = 0;
      for (std::uint8_t b : data)
        sum ^= b;
      const std::uint8_t type = data[0];
      if (sum != check || (type != ProgramType && type != FixedProgramType &&
                           type != DataType && type != EndOfTapeType))
        continue;
      // A repeat is listed only where its first copy was lost.
      const bool listed =
          shape->firstCopy ||
          !(hasLast_ && lastWasFirst_ &&
            std::equal(data.begin(), data.begin() + HeaderFields,
                       last_.begin()));
      std::copy(data.begin(), data.end(), last_.begin());
      hasLast_ = true;
      lastWasFirst_ = shape->firstCopy;
      const std::uint32_t start = little16(data.subspan(StartAt, 2));
      const std::uint32_t end = little16(data.subspan(EndAt, 2));
      const bool program = type == ProgramType || type == FixedProgramType;
      if (!ownRepeat)
        dataBlocksLeft_ =
            program && end - start == ProgramOfHeaderShape && end > start
                ? DataBlocksOfHeaderShape
                : 0;
      if (!listed || type == EndOfTapeType)
        continue;
      entry.typeText = program ? "PRG" : "SEQ";
      decodeName(data.subspan<NameAt, NameBytes>(), entry);
      const std::uint64_t n = program && end > start ? end - start : 0;
      entry.blockCount = n == 0 ? 0 : blocksFor(n + LoadAddressBytes);
      return true;
    }
    return false;
  }

private:
  TapeScan scan_;
  std::vector<std::uint8_t> block_;
  std::array<std::uint8_t, HeaderData> last_{};
  bool hasLast_ = false;
  bool lastWasFirst_ = false;
  unsigned dataBlocksLeft_ = 0;
};

} // namespace

bool isTap(std::span<const std::uint8_t> start, std::uint64_t length) {
  return startsWith(start, TapSignature) && length >= PulsesAt;
}

std::unique_ptr<ImageReader> readTap(std::unique_ptr<ByteSource> file) {
  return readEntries(std::make_unique<TapEntries>(std::move(file)));
}

} // namespace tvx
