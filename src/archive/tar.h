// A tar archive's members, header by header: ustar, GNU and pax, bounded
// by the file in every size it trusts.
#pragma once

#include "base/byte_source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tvx {

/// A tar archive's headers and data blocks are this long.
inline constexpr std::size_t TarBlockSize = 512;

/// Whether `start` (a file's first 512 bytes) is a tar archive's first
/// header: "ustar" at 257 and a checksum that matches, the unsigned or the
/// signed byte sum with the checksum field taken as blanks.
bool isTarHeader(std::span<const std::uint8_t> start);

/// One regular file of the archive.
struct TarEntry {
  /// The ustar prefix, "/" and the name; or the name of a GNU long-name
  /// record or a pax "path" record before it.
  std::string name;
  std::uint64_t offset = 0; // of its data
  std::uint64_t size = 0;   // as its header says, not cut to the file
};

class TarReader {
public:
  explicit TarReader(ByteSource &source) : source_(source) {}

  /// The next regular file (type '0' or NUL); none once two zero blocks, a
  /// header whose checksum does not match, or the end of the file end the
  /// archive. Other members are passed over.
  std::optional<TarEntry> next();

private:
  ByteSource &source_;
  std::uint64_t at_ = 0;
  bool ended_ = false;
};

} // namespace tvx
