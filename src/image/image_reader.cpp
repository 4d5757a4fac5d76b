// The readers of disks, decoded or as they stand, and of tapes.
#include "image/image_reader.h"

#include "image/g64.h"
#include "image/tape.h"

#include <optional>

namespace tvx {
namespace {

/// A disk of sectors: the header sector and the chain of directory
/// sectors, by the kind's layout.
class DiskReader final : public ImageReader {
public:
  DiskReader(const DiskLayout &layout, std::unique_ptr<ByteSource> sectors)
      : image_(std::move(sectors), layout) {}

  DiskHeader readHeader() override {
    DiskHeader header = readDiskHeader(image_);
    directory_.emplace(image_,
                       image_.layout().directoryStart(header.firstDirectory));
    return header;
  }

  Directory &directory() override { return *directory_; }
  void close() override { image_.close(); }

private:
  DiskImage image_;
  std::optional<SectorDirectory> directory_;
};

} // namespace

std::unique_ptr<ImageReader> readDisk(const DiskLayout &layout,
                                      std::unique_ptr<ByteSource> sectors) {
  return std::make_unique<DiskReader>(layout, std::move(sectors));
}

std::unique_ptr<ImageReader> readG64(std::unique_ptr<ByteSource> file) {
  return readDisk(G64Layout, std::make_unique<G64Source>(std::move(file)));
}

std::unique_ptr<ImageReader> readT64(std::unique_ptr<ByteSource> file) {
  return std::make_unique<TapeReader>(std::move(file));
}

} // namespace tvx
