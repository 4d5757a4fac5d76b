// The ROM's tape format: bytes of pulse pairs after a marker, blocks with
// countdowns and check bytes, every block written twice.
#include "support/tap_builder.h"

#include <cmath>

namespace tvx::test {
namespace {

constexpr std::size_t HeaderSize = 192;
constexpr std::size_t FirstLeader = 1500; // the ROM's is ten seconds long

} // namespace

TapBuilder &TapBuilder::speed(double factor) {
  speed_ = factor;
  return *this;
}

// Scaling happens as each pulse is stored, so a later change of speed leaves the earlier ones
// alone. The result is rounded to whole cycles.
void TapBuilder::pulse(std::uint32_t cycles) {
  pulses_.push_back(static_cast<std::uint32_t>(std::lround(cycles * speed_)));
}

TapBuilder &TapBuilder::leader(std::size_t pulses) {
  for (std::size_t i = 0; i < pulses; ++i)
    pulse(Short);
  return *this;
}

// Goes past pulse(), so the speed factor does not touch these lengths.
TapBuilder &TapBuilder::raw(const std::vector<std::uint32_t> &cycles) {
  pulses_.insert(pulses_.end(), cycles.begin(), cycles.end());
  return *this;
}

// Twenty pulses a byte: the marker pair, eight data bits from the lowest up, and the check bit. A
// one is medium then short, a zero short then medium. 0x01 has a single one, so its check bit is
// zero.
void TapBuilder::byte(std::uint8_t value) {
  pulse(Long);
  pulse(Medium);
  unsigned ones = 0;
  for (unsigned bit = 0; bit < 8; ++bit) {
    bool one = (value >> bit) & 1;
    ones += one;
    pulse(one ? Medium : Short);
    pulse(one ? Short : Medium);
  }
  // The check bit makes the ones odd.
  bool check = ones % 2 == 0;
  pulse(check ? Medium : Short);
  pulse(check ? Short : Medium);
}

TapBuilder &TapBuilder::block(const Bytes &bytes, bool repeat,
                              std::size_t countdown, std::size_t leaderPulses,
                              bool damaged) {
  leader(leaderPulses);
  const std::uint8_t end = repeat ? 0x01 : 0x81;
  // With a countdown of 9 the first copy gets 0x89 down to 0x81, the repeat 0x09 down to 0x01; 0
  // writes none.
  for (std::size_t i = countdown; i-- > 0;)
    byte(static_cast<std::uint8_t>(end + i));
  // Covers the data alone, not the countdown; with no data it stays 0.
  std::uint8_t check = 0;
  for (std::uint8_t b : bytes) {
    byte(b);
    check ^= b;
  }
  // The inverted byte still gets a correct check bit of its own, so only the block's check fails.
  byte(damaged ? static_cast<std::uint8_t>(~check) : check);
  // The end of the data: a long pulse and a short one.
  pulse(Long);
  pulse(Short);
  return *this;
}

Bytes TapBuilder::headerOf(const TapFile &file) {
  Bytes header(HeaderSize, ' ');
  // One past the last byte, kept to 16 bits: 0x0801 and 300 bytes give 0x092D.
  const std::uint16_t end =
      static_cast<std::uint16_t>(file.start + file.data.size());
  header[0] = file.type;
  header[1] = static_cast<std::uint8_t>(file.start);
  header[2] = static_cast<std::uint8_t>(file.start >> 8);
  header[3] = static_cast<std::uint8_t>(end);
  header[4] = static_cast<std::uint8_t>(end >> 8);
  // A longer name is cut at 16; a shorter one keeps the blanks already there.
  for (std::size_t i = 0; i < 16 && i < file.name.size(); ++i)
    header[5 + i] = static_cast<std::uint8_t>(file.name[i]);
  return header;
}

TapBuilder &TapBuilder::file(const TapFile &file) {
  Bytes header = headerOf(file);
  // A copy lost: its check byte does not match.
  block(header, false, file.countdown, FirstLeader, file.loseFirstHeader);
  block(header, true, file.countdown, 0x4F, file.loseRepeatHeader);
  // For other types `data` is ignored.
  if (file.type == 1 || file.type == 3) {
    block(file.data, false, file.countdown);
    block(file.data, true, file.countdown);
  }
  return *this;
}

Bytes TapBuilder::build() const {
  Bytes out = {'C', '6', '4', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W'};
  out.push_back(version_);
  // Leaves the length at 16 to 19 zero until the pulses are written.
  out.resize(20, 0);
  auto put = [&](std::uint32_t value) {
    // One byte holds 8 to 2047 cycles in eighths, rounded down: 384 becomes 48. Anything else
    // takes a zero byte first.
    if (value / 8 >= 1 && value / 8 <= 255) {
      out.push_back(static_cast<std::uint8_t>(value / 8));
      return;
    }
    out.push_back(0);
    if (version_ == 0)
      return; // 2048 cycles
    // The exact cycles, low byte first, in 24 bits.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
  };
  for (std::uint32_t cycles : pulses_) {
    if (version_ == 2) {
      // Two half waves a pulse.
      put(cycles / 2);
      // The second half takes the odd cycle: 385 splits into 192 and 193.
      put(cycles - cycles / 2);
    } else {
      put(cycles);
    }
  }
  const std::uint32_t length = static_cast<std::uint32_t>(out.size() - 20);
  for (unsigned i = 0; i < 4; ++i)
    out[16 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return out;
}

} // namespace tvx::test
