// Sources in memory and parts of other sources.
#include "base/byte_source.h"

#include <algorithm>

namespace tvx {

std::size_t MemorySource::readAt(std::uint64_t offset,
                                 std::span<std::uint8_t> out) {
  if (offset >= bytes_.size())
    return 0;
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
    out = out.first(static_cast<std::size_t>(
        std::min<std::uint64_t>(out.size(), *length_ - offset)));
  }
  return whole_.readAt(start_ + offset, out);
}

std::uint64_t SliceSource::size() {
  std::uint64_t whole = whole_.size();
  std::uint64_t rest = whole > start_ ? whole - start_ : 0;
  return length_ ? std::min(rest, *length_) : rest;
}

} // namespace tvx
