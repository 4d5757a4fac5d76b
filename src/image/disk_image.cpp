// Sector-at-a-time reads over a ByteSource.
#include "image/disk_image.h"

#include "base/run_failure.h"

#include <algorithm>

namespace tvx {

DiskImage::DiskImage(std::unique_ptr<ByteSource> source,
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
