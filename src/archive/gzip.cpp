// The gzip header, as RFC 1952 lays it out, read in large pieces, and the
// content after it inflated as it is read.
#include "archive/gzip.h"

#include "base/little_endian.h"

#include <algorithm>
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
// What lies between two reads is inflated this much at a time.
constexpr std::size_t PassedChunk = 64 * 1024;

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

/// Where the deflate data starts; none where the header is cut off or is
/// not one of deflate.
std::optional<std::uint64_t> dataStart(ByteSource &file) {
  HeaderReader header(file);
  std::array<std::uint8_t, FixedHeaderSize> fixed{};
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    std::optional<std::uint8_t> byte = header.at(i);
    if (!byte)
      return std::nullopt;
    fixed[i] = *byte;
  }
  if (fixed[MethodOffset] != Deflate)
    return std::nullopt;
  const std::uint8_t flags = fixed[FlagsOffset];
  std::uint64_t at = FixedHeaderSize;
  if (flags & ExtraFlag) {
    std::optional<std::uint8_t> low = header.at(at), high = header.at(at + 1);
    if (!low || !high)
      return std::nullopt;
    at += ExtraLengthSize + (std::uint64_t{*high} << 8 | *low);
  }
  for (std::uint8_t text : {NameFlag, CommentFlag}) {
    if (!(flags & text))
      continue;
    // A text ends with its zero byte.
    for (;; ++at) {
      std::optional<std::uint8_t> byte = header.at(at);
      if (!byte)
        return std::nullopt;
      if (*byte == 0)
        break;
    }
    ++at;
  }
  if (flags & HeaderCrcFlag)
    at += HeaderCrcSize;
  return at;
}

} // namespace

GzipContent::GzipContent(ByteSource &file, Inflater &inflater,
                         InflateBudget &budget)
    : inflater_(inflater), budget_(budget) {
  const std::uint64_t end = file.size();
  std::optional<std::uint64_t> at = dataStart(file);
  if (!at || *at >= end)
    return;
  // The trailer's length, never trusted, says how much room to start with.
  std::array<std::uint8_t, TrailerLengthSize> trailer{};
  if (end - *at >= TrailerLengthSize &&
      file.readAt(end - TrailerLengthSize, trailer) == trailer.size())
    sizeHint_ = little32(trailer);
  done_ = !inflater_.start(file, *at, end - *at);
}

std::size_t GzipContent::inflateInto(std::span<std::uint8_t> out) {
  // The run's budget bounds the content: past it, nothing more comes.
  out = out.first(std::min(out.size(), budget_.left()));
  std::size_t got = done_ ? 0 : inflater_.take(out);
  budget_.spend(got);
  done_ = done_ || inflater_.stopped() || budget_.left() == 0;
  if (at_ < HeadLength) {
    std::size_t kept = std::min<std::size_t>(got, HeadLength - headLength_);
    std::copy_n(out.begin(), kept, head_.begin() + headLength_);
    headLength_ += kept;
  }
  at_ += got;
  return got;
}

std::size_t GzipContent::readAt(std::uint64_t offset,
                                std::span<std::uint8_t> out) {
  std::size_t given = 0;
  // What lies behind comes from the head, as far as it holds.
  if (offset < at_) {
    if (offset >= headLength_)
      return 0;
    given = std::min<std::size_t>(
        out.size(), headLength_ - static_cast<std::size_t>(offset));
    std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(offset), given,
                out.begin());
    if (given == out.size() || offset + given < at_)
      return given;
  }
  // What lies between is inflated and let go.
  while (offset + given > at_ && !done_) {
    if (!passed_)
      passed_ = std::make_unique_for_overwrite<std::uint8_t[]>(PassedChunk);
    std::size_t step = static_cast<std::size_t>(
        std::min<std::uint64_t>(PassedChunk, offset + given - at_));
    inflateInto(std::span(passed_.get(), step));
  }
  if (offset + given != at_)
    return given;
  while (given < out.size() && !done_)
    given += inflateInto(out.subspan(given));
  return given;
}

std::uint64_t GzipContent::size() { return done_ ? at_ : at_ + budget_.left(); }

} // namespace tvx
