// From a kind's record to the reader of its images: the one place that asks
// how a kind's directory is reached.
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
  DiskReader(const ImageKind &kind, std::unique_ptr<ByteSource> sectors)
      : kind_(kind), image_(std::move(sectors), *kind.layout) {}

  const ImageKind &kind() const override { return kind_; }

  DiskHeader readHeader() override {
    DiskHeader header = readDiskHeader(image_);
    directory_.emplace(image_,
                       image_.layout().directoryStart(header.firstDirectory));
    return header;
  }

  Directory &directory() override { return *directory_; }
  void close() override { image_.close(); }

private:
  const ImageKind &kind_;
  DiskImage image_;
  std::optional<SectorDirectory> directory_;
};

} // namespace

std::unique_ptr<ImageReader> readImage(const ImageKind &kind,
                                       std::unique_ptr<ByteSource> bytes) {
  switch (kind.reach) {
  case Reach::Sectors:
    return std::make_unique<DiskReader>(kind, std::move(bytes));
  case Reach::AfterHeader: {
    // The payload is a kind of sectors by its length alone: never a G64,
    // a tape or a container.
    auto payload =
        std::make_unique<SliceSource>(std::move(bytes), X64HeaderSize);
    const ImageKind *sectors = kindByLength(payload->size());
    return std::make_unique<DiskReader>(sectors ? *sectors : DefaultKind,
                                        std::move(payload));
  }
  case Reach::Gcr:
    // Read a track at a time, as its sectors are asked for.
    return std::make_unique<DiskReader>(
        kind, std::make_unique<G64Source>(std::move(bytes)));
  case Reach::Tape:
    return std::make_unique<TapeReader>(kind, std::move(bytes));
  case Reach::Gzip:
  case Reach::Zip:
  case Reach::Tar:
    break;
  }
  return nullptr;
}

} // namespace tvx
