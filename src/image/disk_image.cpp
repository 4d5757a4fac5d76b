// Sector-at-a-time reads over an ImageSource.
#include "image/disk_image.h"

#include "driver/run_failure.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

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

DiskImage::DiskImage(std::unique_ptr<ImageSource> source)
    : source_(std::move(source)) {}

const SectorBytes &DiskImage::readBlock(std::uint64_t blockStart) {
  if (cachedBlock_ == blockStart)
    return cache_;
  // Forget the old block first, so a failed read leaves no stale cache.
  cachedBlock_.reset();
  std::size_t got = source_->readAt(blockStart, cache_);
  std::fill(cache_.begin() + static_cast<std::ptrdiff_t>(got), cache_.end(),
            0);
  cachedBlock_ = blockStart;
  return cache_;
}

std::uint8_t DiskImage::readImageByte(std::uint64_t offset) {
  return readBlock(offset / SectorSize * SectorSize)[offset % SectorSize];
}

const SectorBytes &
DiskImage::readSector(std::optional<std::uint64_t> sectorStart) {
  if (!sectorStart)
    return Zeros;
  return readBlock(*sectorStart);
}

void DiskImage::close() {
  if (!source_)
    return;
  auto source = std::move(source_);
  source->close();
}

SectorLink readSectorLink(DiskImage &image,
                          std::optional<std::uint64_t> sectorStart) {
  return sectorLinkOf(image.readSector(sectorStart));
}

FileImageSource::~FileImageSource() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::size_t FileImageSource::readAt(std::uint64_t offset,
                                    std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (n == 0)
      break; // end of file: the caller fills with zeros
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw RunFailure("read from the image failed");
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void FileImageSource::close() {
  int fd = fd_;
  fd_ = -1;
  // On Linux the descriptor is gone even when close reports EINTR.
  if (::close(fd) != 0 && errno != EINTR)
    throw RunFailure("closing the image failed");
}

} // namespace tvx
