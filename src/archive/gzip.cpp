// The gzip header, as RFC 1952 lays it out, read in large pieces.
#include "archive/gzip.h"

#include "base/little_endian.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tvx {
namespace {

constexpr std::size_t FixedHeaderSize = 10;
constexpr std::size_t MethodOffset = 2;
constexpr std::size_t FlagsOffset = 3;
constexpr std::uint8_t Deflate = 8;
constexpr std::uint8_t HeaderCrcFlag = 0x02;
constexpr std::uint8_t ExtraFlag = 0x04;
constexpr std::uint8_t NameFlag = 0x08;
constexpr std::uint8_t CommentFlag = 0x10;
constexpr std::size_t ExtraLengthSize = 2;
constexpr std::size_t HeaderCrcSize = 2;
constexpr std::size_t TrailerLengthSize = 4; // the last of the file
// The header is read this much at a time: names and comments are short.
constexpr std::size_t HeaderChunk = 64 * 1024;

/// The file's header bytes, read a large piece at a time as they are
/// looked at.
class HeaderReader {
public:
  explicit HeaderReader(ByteSource &file) : file_(file) {}

  /// The byte at `at`; none past the end of the file.
  std::optional<std::uint8_t> at(std::uint64_t offset) {
    if (offset < start_ || offset >= start_ + bytes_.size()) {
      bytes_.resize(HeaderChunk);
      start_ = offset;
      bytes_.resize(file_.readAt(offset, bytes_));
      if (bytes_.empty())
        return std::nullopt;
    }
    return bytes_[offset - start_];
  }

private:
  ByteSource &file_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t start_ = 0;
};

} // namespace

Content gunzip(ByteSource &file, Inflater &inflater, InflateBudget &budget,
               const ContentLimits &limits) {
  const std::uint64_t end = file.size();
  HeaderReader header(file);
  std::array<std::uint8_t, FixedHeaderSize> fixed{};
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    std::optional<std::uint8_t> byte = header.at(i);
    if (!byte)
      return {};
    fixed[i] = *byte;
  }
  if (fixed[MethodOffset] != Deflate)
    return {};
  const std::uint8_t flags = fixed[FlagsOffset];
  std::uint64_t at = FixedHeaderSize;
  if (flags & ExtraFlag) {
    std::optional<std::uint8_t> low = header.at(at), high = header.at(at + 1);
    if (!low || !high)
      return {};
    at += ExtraLengthSize + (std::uint64_t{*high} << 8 | *low);
  }
  for (std::uint8_t text : {NameFlag, CommentFlag}) {
    if (!(flags & text))
      continue;
    // A text ends with its zero byte.
    for (;; ++at) {
      std::optional<std::uint8_t> byte = header.at(at);
      if (!byte)
        return {};
      if (*byte == 0)
        break;
    }
    ++at;
  }
  if (flags & HeaderCrcFlag)
    at += HeaderCrcSize;
  if (at >= end)
    return {};
  // The trailer's length, never trusted, says how much room to start with.
  std::array<std::uint8_t, TrailerLengthSize> trailer{};
  std::uint64_t hint = 0;
  if (end - at >= TrailerLengthSize &&
      file.readAt(end - TrailerLengthSize, trailer) == trailer.size())
    hint = little32(trailer);
  return inflater.inflate(file, at, end - at, budget, limits, hint);
}

} // namespace tvx
