// Raw inflate through zlib, a large piece of the file at a time.
#include "archive/inflate.h"

#include <algorithm>
#include <array>
#include <zlib.h>

namespace tvx {
namespace {

constexpr std::size_t ReadChunk = 64 * 1024;
// No window bits of a header: the data is raw deflate, its wrapper ours.
constexpr int RawDeflate = -MAX_WBITS;
// The first room for a content: as long as its archive says where that is
// no more than deflate can make of its compressed length, else a few times
// that length, and no less than this.
constexpr std::size_t FewestFirstBytes = 16 * 1024;
constexpr std::uint64_t ExpectedRatio = 4;
constexpr std::uint64_t LargestRatio = 1032;     // deflate's best
constexpr std::size_t LargestHeader = 64 * 1024; // beside the ratio

/// The limit once the first bytes are there.
std::size_t limitOf(const ContentLimits &limits,
                    std::span<const std::uint8_t> start) {
  return limits.limitFor ? limits.limitFor(start) : ContentLimit;
}

} // namespace

struct Inflater::Stream {
  z_stream z{};
  bool ready = false;
  // Filled from the file before it is read: never zeroed.
  std::unique_ptr<std::uint8_t[]> input =
      std::make_unique_for_overwrite<std::uint8_t[]>(ReadChunk);
};

Inflater::Inflater() : stream_(std::make_unique<Stream>()) {
  stream_->ready = inflateInit2(&stream_->z, RawDeflate) == Z_OK;
}

Inflater::~Inflater() {
  if (stream_->ready)
    inflateEnd(&stream_->z);
}

Content Inflater::inflate(ByteSource &source, std::uint64_t offset,
                          std::uint64_t length, InflateBudget &budget,
                          const ContentLimits &limits, std::uint64_t sizeHint) {
  Content content;
  z_stream &z = stream_->z;
  if (!stream_->ready || inflateReset(&z) != Z_OK || budget.left() == 0) {
    content.passedOver = true;
    return content;
  }
  ByteBuffer &out = content.bytes;
  // Until the first bytes tell, the content may be as long as any.
  std::size_t limit = ContentLimit;
  bool decided = false;
  auto ceiling = [&] { return std::min(limit + 1, budget.left()); };
  auto decide = [&] {
    decided = true;
    limit = limitOf(
        limits, out.bytes().first(std::min(out.size(), limits.decideAfter)));
  };
  const std::uint64_t mostPossible = length * LargestRatio + LargestHeader;
  const std::uint64_t first = sizeHint > 0 && sizeHint <= mostPossible
                                  ? sizeHint
                                  : length * ExpectedRatio;
  out.grow(std::min<std::uint64_t>(
      ceiling(), std::max<std::uint64_t>(FewestFirstBytes, first)));
  std::uint64_t read = 0;
  bool inputDone = false;
  z.avail_in = 0;
  while (out.size() < ceiling()) {
    if (z.avail_in == 0 && !inputDone) {
      std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(ReadChunk, length - read));
      std::size_t got =
          want == 0 ? 0
                    : source.readAt(offset + read,
                                    std::span(stream_->input.get(), want));
      read += got;
      inputDone = got == 0; // cut off: what comes out now is the content
      z.next_in = stream_->input.get();
      z.avail_in = static_cast<uInt>(got);
    }
    // Room to grow in steps, never past the ceiling.
    if (out.size() == out.capacity())
      out.grow(std::min(ceiling(), 2 * out.capacity()));
    // Until the first bytes tell the limit, no more than them.
    std::size_t reach =
        decided ? ceiling() : std::min(ceiling(), limits.decideAfter);
    std::size_t room = std::min(out.capacity(), reach) - out.size();
    z.next_out = out.data() + out.size();
    z.avail_out = static_cast<uInt>(room);
    int status = ::inflate(&z, Z_NO_FLUSH);
    out.resize(out.size() + (room - z.avail_out));
    content.ended = status == Z_STREAM_END;
    if (!decided && (out.size() >= limits.decideAfter || content.ended ||
                     (status != Z_OK && status != Z_BUF_ERROR)))
      decide();
    if (content.ended)
      break;
    // No way on: the input has run out, or the data is damaged. What came
    // before stays.
    if ((status == Z_BUF_ERROR && inputDone) ||
        (status != Z_OK && status != Z_BUF_ERROR))
      break;
  }
  if (!decided)
    decide();
  content.consumed = read - z.avail_in;
  content.passedOver =
      out.size() > limit || (!content.ended && out.size() >= ceiling());
  budget.spend(out.size());
  return content;
}

Content copyStored(ByteSource &source, std::uint64_t offset,
                   std::uint64_t length, const ContentLimits &limits) {
  Content content;
  content.consumed = length;
  content.ended = true;
  ByteBuffer &out = content.bytes;
  std::size_t first = static_cast<std::size_t>(
      std::min<std::uint64_t>(length, limits.decideAfter));
  out.resize(first);
  std::size_t got =
      first == 0 ? 0 : source.readAt(offset, std::span(out.data(), first));
  out.resize(got);
  std::size_t limit = limitOf(limits, out.bytes());
  if (length > limit) {
    content.passedOver = true;
    return content;
  }
  if (got < first)
    return content; // the file ends within it
  std::size_t whole = static_cast<std::size_t>(length);
  out.resize(whole);
  std::size_t rest = source.readAt(
      offset + first, std::span(out.data() + first, whole - first));
  out.resize(first + rest);
  return content;
}

} // namespace tvx
