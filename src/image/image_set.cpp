// From a file's shape to its images.
#include "image/image_set.h"

#include "archive/gzip.h"
#include "image/g64.h"
#include "image/image_kind.h"

#include <array>

namespace tvx {
namespace {

/// An image of `bytes`, held in memory: a G64's decoded sectors, an X64's
/// after its header, or sectors one after another by their length.
DiskImage imageOfContent(std::vector<std::uint8_t> bytes) {
  ImageShape shape = shapeOf(bytes);
  if (shape == ImageShape::G64)
    return DiskImage(std::make_unique<G64Source>(std::move(bytes)), G64Layout);
  if (shape == ImageShape::X64)
    bytes.erase(bytes.begin(),
                bytes.begin() +
                    static_cast<std::ptrdiff_t>(
                        std::min<std::size_t>(X64HeaderSize, bytes.size())));
  const DiskLayout &layout = layoutForLength(bytes.size());
  return DiskImage(std::make_unique<MemorySource>(std::move(bytes)), layout);
}

bool isContainer(ImageShape shape) {
  return shape == ImageShape::Gzip || shape == ImageShape::Zip;
}

} // namespace

ImageSet::ImageSet(std::unique_ptr<ByteSource> file) : file_(std::move(file)) {}

std::optional<ImageSet::Image> ImageSet::next() {
  if (!started_) {
    started_ = true;
    return first();
  }
  return nextMember();
}

std::optional<ImageSet::Image> ImageSet::first() {
  std::array<std::uint8_t, SignatureLength> start{};
  std::size_t got = file_->readAt(0, start);
  ImageShape shape = shapeOf(std::span(start.data(), got));
  switch (shape) {
  case ImageShape::Plain:
  case ImageShape::X64: {
    // Read sector by sector from the file, which stays this set's; an
    // X64's header is skipped, and its length is that of what follows.
    auto sectors = std::make_unique<SliceSource>(
        *file_, shape == ImageShape::X64 ? X64HeaderSize : 0);
    const DiskLayout &layout = layoutForLength(sectors->size());
    return Image{DiskImage(std::move(sectors), layout), std::nullopt};
  }
  case ImageShape::G64:
    // Read a track at a time, as its sectors are asked for.
    return Image{DiskImage(std::make_unique<G64Source>(
                               std::make_unique<SliceSource>(*file_, 0)),
                           G64Layout),
                 std::nullopt};
  case ImageShape::Gzip: {
    Content content = gunzip(*file_, budget_);
    // A gzip file's content is read as a file is, but for a container.
    if (content.passedOver || isContainer(shapeOf(content.bytes)))
      return std::nullopt;
    return Image{imageOfContent(std::move(content.bytes)), std::nullopt};
  }
  case ImageShape::Zip:
    zip_.emplace(*file_);
    return nextMember();
  }
  return std::nullopt;
}

std::optional<ImageSet::Image> ImageSet::nextMember() {
  if (!zip_)
    return std::nullopt;
  while (std::optional<ZipEntry> entry = zip_->next()) {
    if (entry->isFolder() || entry->isEncrypted() ||
        !entry->isStoredOrDeflated() || budget_.left() == 0)
      continue;
    std::optional<Content> content = readMember(*file_, *entry, budget_);
    if (!content || content->passedOver)
      continue;
    ImageShape shape = shapeOf(content->bytes);
    bool image =
        shape == ImageShape::G64 || shape == ImageShape::X64 ||
        (shape == ImageShape::Plain && isImageLength(content->bytes.size()));
    if (!image)
      continue; // a program, a text, a nested container
    return Image{imageOfContent(std::move(content->bytes)),
                 std::move(entry->name)};
  }
  return std::nullopt;
}

void ImageSet::close() {
  // Closed once; the file itself lives on with the set, unread.
  if (closed_)
    return;
  closed_ = true;
  file_->close();
}

} // namespace tvx
