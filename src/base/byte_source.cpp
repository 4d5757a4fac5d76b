// Sources in memory and parts of other sources.
#include "base/byte_source.h"

#include <algorithm>

namespace tvx {

std::size_t MemorySource::readAt(std::uint64_t offset,
                                 std::span<std::uint8_t> out) {
  if (offset >= bytes_.size())
    return 0;
  // The offset is below the size here, so the subtraction cannot wrap: with 10 bytes held, a read
  // of 16 at offset 8 gives 2.
  std::size_t count =
      std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count,
              out.begin());
  return count;
}

std::size_t SliceSource::readAt(std::uint64_t offset,
                                std::span<std::uint8_t> out) {
  if (length_) {
    if (offset >= *length_)
      return 0;
    // Shortening `out` keeps a read from running past the slice into whatever follows it in the
    // whole source.
    out = out.first(static_cast<std::size_t>(
        std::min<std::uint64_t>(out.size(), *length_ - offset)));
  }
  return whole_.readAt(start_ + offset, out);
}

std::uint64_t SliceSource::size() {
  std::uint64_t whole = whole_.size();
  // A start beyond the end of the whole source gives 0, where a plain subtraction would wrap to a
  // huge size.
  std::uint64_t rest = whole > start_ ? whole - start_ : 0;
  return length_ ? std::min(rest, *length_) : rest;
}

namespace {

// A read this small goes through the block, which is this large.
constexpr std::size_t SmallRead = 4 * 1024;
constexpr std::size_t CachedBlock = 64 * 1024;

} // namespace

std::size_t BlockCachedSource::readAt(std::uint64_t offset,
                                      std::span<std::uint8_t> out) {
  if (out.size() > SmallRead)
    return whole_.readAt(offset, out);
  // The block must hold the entire read, or it is loaded afresh from the read's own offset. With a
  // full block at 0, 100 bytes at 65500 find only 36 there, so the block moves to 65500.
  bool within = offset >= blockAt_ && offset - blockAt_ < block_.size() &&
                out.size() <= block_.size() - (offset - blockAt_);
  if (!within) {
    block_.resize(CachedBlock);
    blockAt_ = offset;
    block_.resize(whole_.readAt(offset, std::span(block_.data(), CachedBlock)));
  }
  std::uint64_t from = offset - blockAt_;
  // After a load `from` is 0, so this holds only when the source had no bytes at that offset.
  if (from >= block_.size())
    return 0;
  std::size_t count = std::min<std::size_t>(
      out.size(), block_.size() - static_cast<std::size_t>(from));
  std::copy_n(block_.data() + from, count, out.begin());
  return count;
}

} // namespace tvx
