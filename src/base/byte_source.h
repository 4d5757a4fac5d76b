// Where bytes are read from: a file, or bytes held in memory, or a part of
// another source. Every reader of images and archives reads through this.
#pragma once

#include "base/byte_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tvx {

/// A source of bytes by position. readAt fills `out` from `offset` on and
/// returns how many bytes the source had there (fewer at its end, none at
/// or past it, whatever the offset); it throws RunFailure when the
/// operating system reports an error.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::size_t readAt(std::uint64_t offset,
                             std::span<std::uint8_t> out) = 0;
  /// How many bytes the source holds.
  virtual std::uint64_t size() = 0;
  /// Closes the file, throwing RunFailure when that fails.
  virtual void close() {}
};

/// No file reaches past this position, where the operating systems' signed
/// offsets end: a read beyond it lies past the end of every file.
inline constexpr std::uint64_t LargestFileOffset =
    std::numeric_limits<std::int64_t>::max();

/// How many of `wanted` bytes from `offset` any file can hold: none from
/// past the largest offset, so that a field's offset never reaches the
/// operating system as a negative one.
constexpr std::size_t withinAnyFile(std::uint64_t offset, std::size_t wanted) {
  if (offset >= LargestFileOffset)
    return 0;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(wanted, LargestFileOffset - offset));
}

/// Bytes held in memory: inflated from an archive, decoded from GCR, or for
/// tests, benchmarks and fuzzing.
class MemorySource final : public ByteSource {
public:
  explicit MemorySource(std::vector<std::uint8_t> bytes)
      : vector_(std::move(bytes)), bytes_(vector_) {}
  explicit MemorySource(ByteBuffer bytes)
      : buffer_(std::move(bytes)), bytes_(buffer_.bytes()) {}
  // Its view is of its own bytes: it stays where it was made.
  MemorySource(const MemorySource &) = delete;
  MemorySource &operator=(const MemorySource &) = delete;
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override;
  std::uint64_t size() override { return bytes_.size(); }

private:
  std::vector<std::uint8_t> vector_;
  ByteBuffer buffer_;
  std::span<const std::uint8_t> bytes_; // of one of the two
};

/// The bytes of another source from `start` on, as many as `length` says
/// where it says: an X64's image after its header, an archive's member. A
/// source lent to it stays open when this one closes; one handed over is
/// closed with it.
class SliceSource final : public ByteSource {
public:
  SliceSource(ByteSource &whole, std::uint64_t start,
              std::optional<std::uint64_t> length = std::nullopt)
      : whole_(whole), start_(start), length_(length) {}
  SliceSource(std::unique_ptr<ByteSource> whole, std::uint64_t start)
      : owned_(std::move(whole)), whole_(*owned_), start_(start) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override;
  std::uint64_t size() override;
  void close() override {
    if (owned_)
      owned_->close();
  }

private:
  std::unique_ptr<ByteSource> owned_;
  ByteSource &whole_;
  std::uint64_t start_;
  std::optional<std::uint64_t> length_;
};

/// Another source read through a block of it kept in memory: many small
/// reads near each other (the local headers and data of an archive's tiny
/// members) cost one read of the source for each block, not one apiece.
/// Larger reads go to the source as they are. The other source is lent.
class BlockCachedSource final : public ByteSource {
public:
  explicit BlockCachedSource(ByteSource &whole) : whole_(whole) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override;
  /// The source's size, asked once: it is read, never written.
  std::uint64_t size() override {
    if (!size_)
      size_ = whole_.size();
    return *size_;
  }

private:
  ByteSource &whole_;
  std::optional<std::uint64_t> size_;
  ByteBuffer block_;
  std::uint64_t blockAt_ = 0;
};

} // namespace tvx
