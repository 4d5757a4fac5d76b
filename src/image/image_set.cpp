// From a file's kind to its images.
#include "image/image_set.h"

#include "archive/gzip.h"

#include <array>

namespace tvx {
namespace {

/// How long a member may be, by its first bytes: one with the signature of
/// a kind that is no container up to a content's limit; one with none can
/// be an image by its length alone, so no longer than the longest; a
/// nested container no longer than what tells it.
std::size_t memberLimit(std::span<const std::uint8_t> start) {
  const ImageKind *kind = kindBySignature(start);
  if (!kind)
    return static_cast<std::size_t>(LongestImageLength);
  return kind->isContainer() ? 0 : ContentLimit;
}

const ContentLimits MemberLimits{SignatureLength, memberLimit};

/// The kind of a member's content: by its signature or by its length,
/// never by its name (a program or a text beside the disks is none); none
/// where it is no image, or a container in a container.
const ImageKind *memberKind(std::span<const std::uint8_t> start,
                            std::uint64_t length) {
  const ImageKind *kind = kindBySignature(start);
  if (!kind)
    kind = kindByLength(length);
  return kind && !kind->isContainer() ? kind : nullptr;
}

/// The first bytes of a content, as far as a signature reaches.
std::span<const std::uint8_t>
signaturePart(std::span<const std::uint8_t> bytes) {
  return bytes.first(std::min(bytes.size(), SignatureLength));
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

std::optional<ImageSet::Image> ImageSet::nextMember() {
  if (zip_)
    return nextZipMember();
  if (tar_)
    return nextTarMember();
  return std::nullopt;
}

std::optional<ImageSet::Image> ImageSet::first() {
  std::array<std::uint8_t, SignatureLength> start{};
  std::size_t got = file_->readAt(0, start);
  const ImageKind &kind = kindOf(std::span(start.data(), got), file_->size());
  switch (kind.reach) {
  case Reach::Gzip: {
    // A gzip file's content is read as a file is, but for a container;
    // a tar archive's may grow as far as the run's inflating.
    inflater_ = std::make_unique<Inflater>();
    const ContentLimits limits{
        SignatureLength, [this](std::span<const std::uint8_t> first) {
          return isTarHeader(first) ? budget_.left() : ContentLimit;
        }};
    Content content = gunzip(*file_, *inflater_, budget_, limits);
    if (content.passedOver)
      return std::nullopt;
    std::span<const std::uint8_t> bytes = content.bytes.bytes();
    const ImageKind &inner = kindOf(signaturePart(bytes), bytes.size());
    if (inner.reach == Reach::Tar) {
      tarContent_ = std::make_unique<MemorySource>(std::move(content.bytes));
      tarSource_ = tarContent_.get();
      tar_.emplace(*tarSource_);
      return nextTarMember();
    }
    if (inner.isContainer())
      return std::nullopt;
    return Image{readImage(inner, std::make_unique<MemorySource>(
                                      std::move(content.bytes))),
                 std::nullopt};
  }
  case Reach::Zip:
    inflater_ = std::make_unique<Inflater>();
    readLeft_ = file_->size();
    zip_.emplace(*file_);
    members_.emplace(*file_);
    return nextZipMember();
  case Reach::Tar:
    tarSource_ = file_.get();
    tar_.emplace(*tarSource_);
    return nextTarMember();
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

std::optional<ImageSet::Image> ImageSet::nextZipMember() {
  // The walk ends as soon as either bound is reached.
  while (budget_.left() > 0 && readLeft_ > 0) {
    std::optional<ZipEntry> entry = zip_->next();
    if (!entry)
      break;
    if (entry->isFolder() || entry->isEncrypted() ||
        !entry->isStoredOrDeflated())
      continue;
    std::optional<MemberData> data = memberData(*members_, *entry);
    if (!data)
      continue;
    Content content;
    if (entry->isStored()) {
      // A stored member's bytes are read, not inflated, and count as its
      // size.
      if (data->length > readLeft_)
        break;
      readLeft_ -= data->length;
      content = copyStored(*members_, data->offset, data->length, MemberLimits);
    } else {
      // A deflated one counts its bytes up to the end of its stream.
      std::uint64_t given = std::min(data->length, readLeft_);
      content = inflater_->inflate(*members_, data->offset, given, budget_,
                                   MemberLimits, entry->size);
      if (!content.ended && given < data->length)
        break;
      readLeft_ -= content.ended ? content.consumed : given;
    }
    if (content.passedOver)
      continue;
    std::span<const std::uint8_t> bytes = content.bytes.bytes();
    const ImageKind *kind = memberKind(signaturePart(bytes), bytes.size());
    if (!kind)
      continue;
    return Image{readImage(*kind, std::make_unique<MemorySource>(
                                      std::move(content.bytes))),
                 std::move(entry->name)};
  }
  zip_.reset();
  return std::nullopt;
}

std::optional<ImageSet::Image> ImageSet::nextTarMember() {
  const std::uint64_t end = tarSource_->size();
  while (std::optional<TarEntry> entry = tar_->next()) {
    if (entry->offset >= end)
      break;
    std::uint64_t length = std::min(entry->size, end - entry->offset);
    std::array<std::uint8_t, SignatureLength> start{};
    std::size_t got = tarSource_->readAt(
        entry->offset,
        std::span(start.data(),
                  static_cast<std::size_t>(
                      std::min<std::uint64_t>(length, SignatureLength))));
    std::span<const std::uint8_t> first(start.data(), got);
    if (length > memberLimit(first))
      continue;
    const ImageKind *kind = memberKind(first, length);
    if (!kind)
      continue;
    // Read where it lies, as a file's sectors are.
    return Image{readImage(*kind, std::make_unique<SliceSource>(
                                      *tarSource_, entry->offset, length)),
                 std::move(entry->name)};
  }
  tar_.reset();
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
