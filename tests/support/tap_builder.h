// Tapes as recorded, written pulse by pulse as the C64's ROM saves a file:
// a leader, each block's two copies with their countdowns and check
// bytes, at any speed, in each version of the TAP format; and what else a
// real tape carries (turbo loaders' pulses, damage, a lost copy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx::test {

using Bytes = std::vector<std::uint8_t>;

/// A file as the ROM saves it.
struct TapFile {
  std::uint8_t type = 1; // 1 or 3 a program, 4 a data file, 5 end of tape
  std::uint16_t start = 0x0801;
  std::string name; // PETSCII, padded with blanks to 16 bytes
  Bytes data;       // a program's bytes; end = start + their number
  /// What happens to the header's copies.
  bool loseFirstHeader = false;  // its first copy damaged past reading
  bool loseRepeatHeader = false; // the repeat damaged past reading
  std::size_t countdown = 9;     // the ROM's; real tapes carry shorter ones
};

class TapBuilder {
public:
  /// Pulses in cycles: the ROM's short, medium and long ones.
  static constexpr std::uint32_t Short = 0x30 * 8, Medium = 0x42 * 8,
                                 Long = 0x56 * 8;

  /// Version 0, 1 or 2 of the format.
  explicit TapBuilder(std::uint8_t version = 1) : version_(version) {}
  /// Every pulse from here on is this many times as long: a tape that runs
  /// slow has longer ones.
  TapBuilder &speed(double factor);
  /// A leader of `pulses` short pulses.
  TapBuilder &leader(std::size_t pulses);
  /// Pulses as they are, in cycles: noise, a turbo loader's data.
  TapBuilder &raw(const std::vector<std::uint32_t> &cycles);
  /// One block: its countdown (counting to 0x81, or to 0x01 for a repeat),
  /// the bytes, and the check byte (a wrong one where `damaged`), after a
  /// leader.
  TapBuilder &block(const Bytes &bytes, bool repeat, std::size_t countdown = 9,
                    std::size_t leaderPulses = 0x4F, bool damaged = false);
  /// A file as the ROM saves it: a long leader, the header and its repeat,
  /// then (for a program) the data and its repeat.
  TapBuilder &file(const TapFile &file);
  /// The 192 bytes of a file's header.
  static Bytes headerOf(const TapFile &file);

  Bytes build() const;

private:
  void pulse(std::uint32_t cycles);
  void byte(std::uint8_t value);

  std::uint8_t version_;
  double speed_ = 1.0;
  std::vector<std::uint32_t> pulses_;
};

} // namespace tvx::test
