// The content of a compressed file or member, inflated into memory only
// and bounded: each content by what its first bytes say it can be, and all
// of one run's together.
#pragma once

#include "base/byte_buffer.h"
#include "base/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace tvx {

/// A content this long is kept; one byte more is no image.
inline constexpr std::size_t ContentLimit = 2 * 1024 * 1024;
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

/// How long a content may grow, told by its first `decideAfter` bytes
/// (fewer where it ends sooner): a content as long as the limit is kept,
/// one byte longer is no image and is read no further.
struct ContentLimits {
  std::size_t decideAfter = 0;
  std::function<std::size_t(std::span<const std::uint8_t> start)> limitFor;
};

struct Content {
  ByteBuffer bytes;
  /// Longer than its limit, or cut short by the run's budget: no image.
  bool passedOver = false;
  /// Whether the compressed data ended within the bytes it was given.
  bool ended = false;
  /// The compressed bytes taken: up to the end of the stream where it
  /// ended, else all that were read.
  std::uint64_t consumed = 0;
};

/// Raw deflate inflated with one stream of zlib's for a whole run, reset
/// for each content, into a buffer that grows from a size the compressed
/// length suggests.
class Inflater {
public:
  Inflater();
  ~Inflater();
  Inflater(const Inflater &) = delete;
  Inflater &operator=(const Inflater &) = delete;

  /// The data from `offset` for `length` bytes of `source` (cut at its
  /// end), inflated until the stream ends, the content passes its limit or
  /// the budget is spent. Damaged or cut-off data ends the content where
  /// the damage is found; what came before stays. `sizeHint`, the length
  /// an archive says the content has, only sizes the first room for it.
  Content inflate(ByteSource &source, std::uint64_t offset,
                  std::uint64_t length, InflateBudget &budget,
                  const ContentLimits &limits, std::uint64_t sizeHint = 0);

private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

/// Stored data, as it stands, under its limit: a content past it is read
/// no further than its first bytes.
Content copyStored(ByteSource &source, std::uint64_t offset,
                   std::uint64_t length, const ContentLimits &limits);

} // namespace tvx
