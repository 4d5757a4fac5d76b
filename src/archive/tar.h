// A tar archive's members, header by header: ustar, GNU and pax, bounded
// by the file in every size it trusts.
#pragma once

#include "archive/members.h"
#include "base/byte_source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tvx {

/// A tar archive's headers and data blocks are this long.
inline constexpr std::size_t TarBlockSize = 512;

/// Whether `start` (a file's first 512 bytes, fewer where it is shorter,
/// taken as zeros after it) is a tar archive's first header: "ustar" at
/// 257 and a checksum that matches, the unsigned or the signed byte sum with
/// the checksum field taken as blanks.
bool isTar(std::span<const std::uint8_t> start);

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
  /// archive (a header the end cuts is read with zeros after it). Other
  /// members are passed over. Reads go forward only.
  std::optional<TarEntry> next();

private:
  ByteSource &source_;
  std::uint64_t at_ = 0;
  bool ended_ = false;
};

/// A tar archive's regular files in its order: read where they lie in a
/// source that can be read anywhere, or, in one read as it arrives (a gzip
/// file's content), each held in memory as it comes and let go before the
/// next. A member whose data runs past the end of the source (for a gzip
/// content, past what the run may inflate) is passed over and ends the
/// archive.
class TarMembers final : public MemberWalk {
public:
  TarMembers(ByteSource &source, ArchiveRun &run, bool asItArrives);
  std::optional<Member> next() override;

private:
  ByteSource &source_;
  ArchiveRun &run_;
  bool asItArrives_;
  std::uint64_t end_ = 0; // of a source read where its members lie
  TarReader reader_;
};

} // namespace tvx
