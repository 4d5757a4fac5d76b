// Raw inflate through zlib, a large piece of the file at a time.
#include "archive/inflate.h"

#include <algorithm>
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

/// The limit once the first bytes are there; with no rule, any length.
std::size_t limitOf(const ContentLimits &limits,
                    std::span<const std::uint8_t> start, std::uint64_t length,
                    std::size_t any) {
  return limits.limitFor ? limits.limitFor(start, length) : any;
}

/// The first room for a content of `length` compressed bytes.
std::uint64_t firstRoom(std::uint64_t length, std::uint64_t sizeHint) {
  const std::uint64_t mostPossible = length * LargestRatio + LargestHeader;
  const std::uint64_t first = sizeHint > 0 && sizeHint <= mostPossible
                                  ? sizeHint
                                  : length * ExpectedRatio;
  return std::max<std::uint64_t>(FewestFirstBytes, first);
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

bool Inflater::start(ByteSource &source, std::uint64_t offset,
                     std::uint64_t length) {
  z_stream &z = stream_->z;
  source_ = &source;
  offset_ = offset;
  length_ = length;
  read_ = 0;
  inputDone_ = false;
  ended_ = false;
  z.avail_in = 0;
  stopped_ = !stream_->ready || inflateReset(&z) != Z_OK;
  return !stopped_;
}

void Inflater::refill() {
  z_stream &z = stream_->z;
  std::size_t want = static_cast<std::size_t>(
      std::min<std::uint64_t>(ReadChunk, length_ - read_));
  std::size_t got =
      want == 0 ? 0
                : source_->readAt(offset_ + read_,
                                  std::span(stream_->input.get(), want));
  read_ += got;
  inputDone_ = got == 0; // cut off: what comes out now is the content
  z.next_in = stream_->input.get();
  z.avail_in = static_cast<uInt>(got);
}

std::size_t Inflater::take(std::span<std::uint8_t> out) {
  z_stream &z = stream_->z;
  std::size_t given = 0;
  while (given < out.size() && !stopped_) {
    if (z.avail_in == 0 && !inputDone_)
      refill();
    z.next_out = out.data() + given;
    z.avail_out = static_cast<uInt>(
        std::min<std::size_t>(out.size() - given, ReadChunk * 16));
    const uInt room = z.avail_out;
    int status = ::inflate(&z, Z_NO_FLUSH);
    given += room - z.avail_out;
    ended_ = status == Z_STREAM_END;
    // No way on: the end, the input run out, or damaged data.
    stopped_ = ended_ || (status == Z_BUF_ERROR && inputDone_) ||
               (status != Z_OK && status != Z_BUF_ERROR);
  }
  return given;
}

std::uint64_t Inflater::consumed() const { return read_ - stream_->z.avail_in; }

Content Inflater::inflate(ByteSource &source, std::uint64_t offset,
                          std::uint64_t length, InflateBudget &budget,
                          const ContentLimits &limits, std::uint64_t sizeHint) {
  Content content;
  if (!start(source, offset, length) || budget.left() == 0) {
    content.passedOver = true;
    return content;
  }
  ByteBuffer &out = content.bytes;
  // Until the first bytes tell, the content may be as long as the budget.
  std::size_t limit = budget.left();
  bool decided = false;
  auto ceiling = [&] { return std::min(limit + 1, budget.left()); };
  out.grow(static_cast<std::size_t>(
      std::min<std::uint64_t>(ceiling(), firstRoom(length, sizeHint))));
  while (out.size() < ceiling() && !stopped()) {
    // Room to grow in steps, never past the ceiling.
    if (out.size() == out.capacity())
      out.grow(std::min(ceiling(), 2 * out.capacity()));
    // Until the first bytes tell the limit, no more than them.
    std::size_t reach =
        decided ? ceiling() : std::min(ceiling(), limits.decideAfter);
    std::size_t room = std::min(out.capacity(), reach) - out.size();
    out.resize(out.size() + take(std::span(out.data() + out.size(), room)));
    if (!decided && (out.size() >= limits.decideAfter || stopped())) {
      decided = true;
      // Its length is known only where the stream ended within them.
      limit = limitOf(
          limits, out.bytes().first(std::min(out.size(), limits.decideAfter)),
          ended() ? out.size() : UnknownLength, limit);
    }
  }
  if (!decided)
    limit = limitOf(limits, out.bytes(), ended() ? out.size() : UnknownLength,
                    limit);
  content.ended = ended();
  content.consumed = consumed();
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
  if (length > limitOf(limits, out.bytes(), length, length)) {
    content.passedOver = true;
    return content;
  }
  if (got < first)
    return content; // the source ends within it
  std::size_t whole = static_cast<std::size_t>(length);
  out.resize(whole);
  std::size_t rest = source.readAt(
      offset + first, std::span(out.data() + first, whole - first));
  out.resize(first + rest);
  return content;
}

Content readWhole(ByteSource &source, std::size_t limit,
                  std::uint64_t sizeHint) {
  Content content;
  ByteBuffer &out = content.bytes;
  // One byte past the limit tells a content that is too long.
  const std::size_t ceiling = limit + 1;
  out.grow(static_cast<std::size_t>(std::min<std::uint64_t>(
      ceiling, std::max<std::uint64_t>(FewestFirstBytes, sizeHint + 1))));
  for (;;) {
    if (out.size() == out.capacity())
      out.grow(std::min(ceiling, 2 * out.capacity()));
    std::size_t room = out.capacity() - out.size();
    std::size_t got =
        source.readAt(out.size(), std::span(out.data() + out.size(), room));
    out.resize(out.size() + got);
    if (got < room || out.size() >= ceiling)
      break;
  }
  content.ended = out.size() < ceiling;
  content.passedOver = !content.ended;
  content.consumed = out.size();
  return content;
}

} // namespace tvx
