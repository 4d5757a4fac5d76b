// The gzip header, as RFC 1952 lays it out.
#include "archive/gzip.h"

#include "base/little_endian.h"

#include <array>
#include <optional>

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

/// Where the byte after the zero that ends a text from `at` lies.
std::optional<std::uint64_t> afterText(ByteSource &file, std::uint64_t at,
                                       std::uint64_t end) {
  std::array<std::uint8_t, 512> chunk;
  while (at < end) {
    std::size_t got = file.readAt(at, chunk);
    if (got == 0)
      return std::nullopt;
    for (std::size_t i = 0; i < got; ++i)
      if (chunk[i] == 0)
        return at + i + 1;
    at += got;
  }
  return std::nullopt;
}

} // namespace

Content gunzip(ByteSource &file, InflateBudget &budget) {
  const std::uint64_t end = file.size();
  std::array<std::uint8_t, FixedHeaderSize> header{};
  if (file.readAt(0, header) < header.size() || header[MethodOffset] != Deflate)
    return {};
  const std::uint8_t flags = header[FlagsOffset];
  std::uint64_t at = FixedHeaderSize;
  if (flags & ExtraFlag) {
    std::array<std::uint8_t, ExtraLengthSize> length{};
    if (file.readAt(at, length) < length.size())
      return {};
    at += ExtraLengthSize + little16(length);
  }
  for (std::uint8_t text : {NameFlag, CommentFlag}) {
    if (!(flags & text))
      continue;
    std::optional<std::uint64_t> after = afterText(file, at, end);
    if (!after)
      return {};
    at = *after;
  }
  if (flags & HeaderCrcFlag)
    at += HeaderCrcSize;
  if (at >= end)
    return {};
  return inflateRaw(file, at, end - at, budget);
}

} // namespace tvx
