// A gzip file's content: its first member, inflated as it is read.
#pragma once

#include "archive/inflate.h"
#include "archive/signatures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tvx {

/// Whether a file's first bytes are a gzip file's.
inline bool isGzip(std::span<const std::uint8_t> start) {
  return startsWith(start, GzipSignature);
}

/// The content of the first member of a gzip file, as a source read as it
/// arrives: the header's optional fields (extra, name, comment, header
/// CRC) skipped, the deflate data inflated as far as each read asks and no
/// further, every byte inflated spent from the run's budget. Reads go
/// forward; what lies in between is inflated and let go. Only the first
/// HeadLength bytes are kept, so that a content's kind can be told before
/// it is read again from its start. A header that is cut off or names
/// another method gives an empty content; the trailer's CRC and length are
/// not looked at, but for the length as a hint of the room it takes.
class GzipContent final : public ByteSource {
public:
  static constexpr std::size_t HeadLength = 512;

  GzipContent(ByteSource &file, Inflater &inflater, InflateBudget &budget);

  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override;
  /// The most it can still hold: all of it once it has ended, else what
  /// has come and what the run's budget leaves.
  std::uint64_t size() override;

  /// What the trailer says the content's length is: never trusted.
  std::uint64_t sizeHint() const { return sizeHint_; }

private:
  /// Inflates into `out`, within the budget; how many bytes came.
  std::size_t inflateInto(std::span<std::uint8_t> out);

  Inflater &inflater_;
  InflateBudget &budget_;
  std::uint64_t at_ = 0; // how far it has been inflated
  bool done_ = true;     // no more will come
  std::uint64_t sizeHint_ = 0;
  std::array<std::uint8_t, HeadLength> head_;
  std::size_t headLength_ = 0;
  std::unique_ptr<std::uint8_t[]> passed_; // room for what is let go
};

} // namespace tvx
