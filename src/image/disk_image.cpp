// Sector-at-a-time reads over an ImageSource, and sources in memory.
#include "image/disk_image.h"

#include "base/run_failure.h"

#include <algorithm>

namespace tvx {

std::size_t MemoryImageSource::readAt(std::uint64_t offset,
                                      std::span<std::uint8_t> out) {
  if (offset >= bytes_.size())
    return 0;
  std::size_t count =
      std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count,
              out.begin());
  return count;
}

std::size_t SliceImageSource::readAt(std::uint64_t offset,
                                     std::span<std::uint8_t> out) {
  return whole_.readAt(start_ + offset, out);
}

std::uint64_t SliceImageSource::size() {
  std::uint64_t whole = whole_.size();
  return whole > start_ ? whole - start_ : 0;
}

DiskImage::DiskImage(std::unique_ptr<ImageSource> source,
                     const DiskLayout &layout)
    : source_(std::move(source)), layout_(&layout) {}

const SectorBytes &
DiskImage::readSector(std::optional<std::uint64_t> sectorStart) {
  if (!sectorStart)
    return Zeros;
  if (cachedBlock_ == *sectorStart)
    return cache_;
  if (!source_)
    throw RunFailure("read from a closed image");
  // Forget the old block first, so a failed read leaves no stale cache.
  cachedBlock_.reset();
  std::size_t got = source_->readAt(*sectorStart, cache_);
  std::fill(cache_.begin() + static_cast<std::ptrdiff_t>(got), cache_.end(), 0);
  cachedBlock_ = *sectorStart;
  return cache_;
}

void DiskImage::close() {
  if (!source_)
    return;
  cachedBlock_.reset();
  auto source = std::move(source_);
  source->close();
}

} // namespace tvx
