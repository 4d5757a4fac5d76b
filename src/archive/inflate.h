// The content of a compressed file or member, inflated into memory only
// and bounded: each content, and all of one run's together.
#pragma once

#include "base/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx {

/// A content this long is kept; one byte more is no image.
inline constexpr std::size_t ContentLimit = 2 * 1024 * 1024;
/// What one run inflates in all; contents after that are passed over.
inline constexpr std::size_t RunInflateLimit = 16 * 1024 * 1024;

/// What is left of a run's inflating.
class InflateBudget {
public:
  explicit InflateBudget(std::size_t total = RunInflateLimit) : left_(total) {}
  std::size_t left() const { return left_; }
  void spend(std::size_t bytes) { left_ -= std::min(bytes, left_); }

private:
  std::size_t left_;
};

struct Content {
  std::vector<std::uint8_t> bytes;
  /// Longer than ContentLimit, or cut short by the run's budget: no image.
  bool passedOver = false;
};

/// Raw deflate data from `offset` for `length` bytes of `source` (cut at its
/// end), inflated until the stream ends. Damaged or cut-off data ends the
/// content where the damage is found; what came before stays.
Content inflateRaw(ByteSource &source, std::uint64_t offset,
                   std::uint64_t length, InflateBudget &budget);

/// Stored data, taken as it stands under the same bounds.
Content copyStored(ByteSource &source, std::uint64_t offset,
                   std::uint64_t length, InflateBudget &budget);

} // namespace tvx
