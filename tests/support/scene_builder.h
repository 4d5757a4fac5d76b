// The archives the C64 scene packed its files in (Lynx, Arkive) and single
// files as emulators store them (PC64), made byte by byte for tests with
// every field open to a lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx::test {

using Bytes = std::vector<std::uint8_t>;

/// One file of an archive.
struct SceneFile {
  std::string name;             // PETSCII, padded with 0xA0 to 16 bytes
  char type = 'P';              // P, S, U, R or D
  std::uint8_t typeByte = 0x82; // an Arkive's, as a disk's directory holds it
  std::size_t length = 300;     // data bytes
  std::uint8_t recordSize = 0;  // a relative file's
};

/// A Lynx archive as packers write it: a BASIC stub, the header line, the
/// count, each entry's lines, the directory padded to whole blocks, then
/// the data.
struct LynxOptions {
  bool stub = true;
  std::string signature = "*LYNX XII BY WILL CORLEY";
  /// The count line's number, where it lies about the entries.
  int claimedCount = -1;
  /// The last entry without its line of the last block's use, as a real
  /// file has it.
  bool lastLineMissing = false;
  /// Names as they are, not padded to 16 with 0xA0, as some packers write
  /// them.
  bool namesAsTheyAre = false;
  /// Number lines without the blank before the number.
  bool numbersFirst = false;
};
Bytes lynxOf(const std::vector<SceneFile> &files,
             const LynxOptions &options = {});

/// An Arkive: the count, 29-byte entries, the data from the next block.
/// `padded` pads the last file to its whole block.
Bytes arkiveOf(const std::vector<SceneFile> &files, bool padded = false);

/// A PC64 file: "C64File", the name, the record size, then the data.
Bytes pc64Of(const std::string &name, std::size_t length,
             std::uint8_t recordSize = 0);

} // namespace tvx::test
