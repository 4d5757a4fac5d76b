// The content of a compressed file or member, inflated into memory only
// and bounded: each content by what its first bytes say it can be, and all
// of one run's together.
#pragma once

#include "base/byte_buffer.h"
#include "base/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tvx {

/// What one run inflates in all; contents after that are passed over.
inline constexpr std::size_t RunInflateLimit = 16 * 1024 * 1024;

/// What is left of a run's inflating: only inflated bytes count.
class InflateBudget {
public:
  explicit InflateBudget(std::size_t total = RunInflateLimit) : left_(total) {}
  std::size_t left() const { return left_; }
  void spend(std::size_t bytes) { left_ -= std::min(bytes, left_); }

private:
  std::size_t left_;
};

/// A content's length where it is not known before it is read.
inline constexpr std::uint64_t UnknownLength = ~std::uint64_t{0};

/// How long a content may grow, told by its first `decideAfter` bytes
/// (fewer where it ends sooner) and its length where that is known: a
/// content as long as the limit is kept, one byte longer is passed over and
/// read no further (a limit of 0 passes over every content but an empty
/// one).
struct ContentLimits {
  std::size_t decideAfter = 0;
  std::size_t (*limitFor)(std::span<const std::uint8_t> start,
                          std::uint64_t length) = nullptr;
};

struct Content {
  ByteBuffer bytes;
  /// Longer than its limit, or cut short by the run's budget.
  bool passedOver = false;
  /// Whether the compressed data ended within the bytes it was given.
  bool ended = false;
  /// The compressed bytes taken: up to the end of the stream where it
  /// ended, else all that were read.
  std::uint64_t consumed = 0;
};

/// Raw deflate inflated with one stream of zlib's for a whole run, reset
/// for each content: either a piece at a time as it is asked for, or a
/// whole content into a buffer that grows from a size the compressed length
/// suggests.
class Inflater {
public:
  Inflater();
  ~Inflater();
  Inflater(const Inflater &) = delete;
  Inflater &operator=(const Inflater &) = delete;

  /// Starts on the data from `offset` for `length` bytes of `source` (cut
  /// at its end); false where zlib has no stream to give.
  bool start(ByteSource &source, std::uint64_t offset, std::uint64_t length);

  /// Inflates into `out` as far as it goes; how many bytes that gave.
  /// Fewer than asked only once the data has stopped: at the end of its
  /// stream, cut off, or damaged (what came before stays).
  std::size_t take(std::span<std::uint8_t> out);

  /// Whether no more will come, and whether that is the stream's own end.
  bool stopped() const { return stopped_; }
  bool ended() const { return ended_; }
  /// The compressed bytes taken so far, up to the stream's end.
  std::uint64_t consumed() const;

  /// The data inflated whole, until the stream ends, the content passes
  /// its limit or the budget is spent. `sizeHint`, the length an archive
  /// says the content has, only sizes the first room for it.
  Content inflate(ByteSource &source, std::uint64_t offset,
                  std::uint64_t length, InflateBudget &budget,
                  const ContentLimits &limits, std::uint64_t sizeHint = 0);

private:
  /// Fills the input from the source where zlib has taken all of it.
  void refill();

  struct Stream;
  std::unique_ptr<Stream> stream_;
  ByteSource *source_ = nullptr;
  std::uint64_t offset_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t read_ = 0;
  bool inputDone_ = false;
  bool stopped_ = true;
  bool ended_ = false;
};

/// Bytes as they stand, `length` of them from `offset` (fewer where the
/// source ends sooner), under their limit: a content past it is read no
/// further than its first bytes. Reads go forward only, so a source read as
/// it arrives gives them too.
Content copyStored(ByteSource &source, std::uint64_t offset,
                   std::uint64_t length, const ContentLimits &limits);

/// All of a source read as it arrives, from its start: kept where it holds
/// no more than `limit` bytes, else passed over after one byte more.
/// `sizeHint` only sizes the first room.
Content readWhole(ByteSource &source, std::size_t limit,
                  std::uint64_t sizeHint = 0);

} // namespace tvx
