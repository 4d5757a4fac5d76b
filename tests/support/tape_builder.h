// Builds T64 tape archives byte by byte for tests: a header, its slots and
// the files' data after them, with every field open to a lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::test {

/// One slot of the tape's directory.
struct TapeFile {
  std::string name{};           // PETSCII, padded with blanks to 16 bytes
  std::size_t length = 0;       // data bytes laid into the file
  std::uint8_t entryType = 1;   // 0: a free slot
  std::uint8_t fileType = 0x82; // as a 1541 directory holds it
  std::uint16_t start = 0x0801;
  std::optional<std::uint16_t> end{};    // otherwise start + length
  std::optional<std::uint32_t> offset{}; // otherwise where its data is laid
};

class TapeBuilder {
public:
  /// A tape as converters make them: "C64S tape image file", version
  /// 1.01, a name of "TAPE" padded with blanks.
  TapeBuilder();

  /// The text at the start, in place of the converter's.
  TapeBuilder &signature(std::string_view text);
  /// PETSCII, padded with blanks to 24 bytes.
  TapeBuilder &tapeName(std::string_view petscii);
  /// The header's slot count, in place of one a file (at least one).
  TapeBuilder &slotCount(std::uint16_t count);
  /// The header's count of used slots, in place of the files' count.
  TapeBuilder &usedCount(std::uint16_t count);

  /// Adds a slot, its data laid after the slots and the data before it.
  TapeBuilder &add(TapeFile file);
  /// Adds a free slot.
  TapeBuilder &addFree();
  /// Adds `count` files named FILE1, FILE2, ..., file i as long as i
  /// blocks of a 1541 hold.
  TapeBuilder &addFiles(unsigned count);

  std::vector<std::uint8_t> build() const;

private:
  std::string signature_ = "C64S tape image file";
  std::string name_ = "TAPE";
  std::optional<std::uint16_t> slotCount_;
  std::optional<std::uint16_t> usedCount_;
  std::vector<TapeFile> files_;
};

} // namespace tvx::test
