// From a file's kind to its images.
#include "image/image_set.h"

#include "archive/gzip.h"

#include <array>

namespace tvx {
namespace {

/// An inflated content as an image of the kind its bytes are, where that
/// is no container.
std::optional<ImageSet::Image>
imageOfContent(const ImageKind &kind, std::vector<std::uint8_t> bytes,
               std::optional<std::string> member) {
  if (kind.isContainer())
    return std::nullopt;
  return ImageSet::Image{
      readImage(kind, std::make_unique<MemorySource>(std::move(bytes))),
      std::move(member)};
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
  const ImageKind &kind = kindOf(std::span(start.data(), got), file_->size());
  switch (kind.reach) {
  case Reach::Gzip: {
    // A gzip file's content is read as a file is, but for a container.
    Content content = gunzip(*file_, budget_);
    if (content.passedOver)
      return std::nullopt;
    const ImageKind &inner = kindOf(content.bytes, content.bytes.size());
    return imageOfContent(inner, std::move(content.bytes), std::nullopt);
  }
  case Reach::Zip:
    zip_.emplace(*file_);
    return nextMember();
  case Reach::Sectors:
  case Reach::AfterHeader:
  case Reach::Gcr:
  case Reach::Tape:
    // Read from the file, which stays this set's, as the kind reads it.
    return Image{readImage(kind, std::make_unique<SliceSource>(*file_, 0)),
                 std::nullopt};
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
    // An image by its signature or by its length, never by its name: a
    // program or a text in the same archive is none.
    const ImageKind *kind = kindBySignature(content->bytes);
    if (!kind)
      kind = kindByLength(content->bytes.size());
    if (!kind)
      continue;
    if (std::optional<Image> image = imageOfContent(
            *kind, std::move(content->bytes), std::move(entry->name)))
      return image;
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
