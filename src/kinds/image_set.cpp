// From a file's kind to its images: one loop over the kinds' records.
#include "kinds/image_set.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>

namespace tvx {
namespace {

/// The first bytes of a source, as far as a signature reaches; zeros past
/// its end.
std::array<std::uint8_t, SignatureLength> startOf(ByteSource &source) {
  std::array<std::uint8_t, SignatureLength> start;
  std::size_t got = source.readAt(0, start);
  std::fill(start.begin() + static_cast<std::ptrdiff_t>(got), start.end(), 0);
  return start;
}

/// The reader of an image of `kind` in `bytes` of the name `name`, and the
/// kind it lists: the sectors after a header are the kind their length
/// says.
ImageSet::Image open(const Kind &kind, std::unique_ptr<ByteSource> bytes,
                     std::string_view name, std::optional<std::string> member) {
  const Kind *listed = &kind;
  if (kind.headerSize > 0) {
    bytes = std::make_unique<SliceSource>(std::move(bytes), kind.headerSize);
    listed = kindByLength(bytes->size());
    if (!listed)
      listed = &DefaultKind;
  }
  return {listed->open(*listed, std::move(bytes), name), listed,
          std::move(member)};
}

/// A gzip file's name less its packing ending, as its content's name.
std::string_view unpackedName(std::string_view name) {
  if (name.size() < PackingEnding.size())
    return name;
  std::string_view ending = name.substr(name.size() - PackingEnding.size());
  bool same = std::equal(ending.begin(), ending.end(), PackingEnding.begin(),
                         [](char a, char b) { return asciiUpper(a) == b; });
  return same ? name.substr(0, name.size() - PackingEnding.size()) : name;
}

} // namespace

ImageSet::ImageSet(std::unique_ptr<ByteSource> file, std::string name)
    : file_(std::move(file)), name_(std::move(name)) {}
ImageSet::ImageSet(ImageSet &&) noexcept = default;
ImageSet::~ImageSet() = default;

ArchiveRun &ImageSet::run() {
  if (!run_) {
    inflater_ = std::make_unique<Inflater>();
    run_ = std::make_unique<ArchiveRun>(ArchiveRun{
        *inflater_, budget_, ContentLimits{SignatureLength, memberLimit}});
  }
  return *run_;
}

std::optional<ImageSet::Image> ImageSet::next() {
  if (!started_) {
    started_ = true;
    return first();
  }
  return nextMember();
}

std::optional<ImageSet::Image> ImageSet::first() {
  const Kind *kind = &kindOf(*file_);
  ByteSource *source = file_.get();
  bool asItArrives = false;
  std::uint64_t sizeHint = 0;
  if (kind->unwrap) {
    // The content's own kind decides what it is: never another wrapping.
    Unwrapped unwrapped = kind->unwrap(*file_, run());
    content_ = std::move(unwrapped.content);
    sizeHint = unwrapped.sizeHint;
    source = content_.get();
    asItArrives = true;
    kind = kindBySignature(startOf(*source), source->size());
    if (kind && kind->unwrap)
      return std::nullopt;
  }
  if (kind && kind->members) {
    if (asItArrives && !kind->walksAsItArrives)
      return std::nullopt;
    members_ = kind->members(*source, run(), asItArrives);
    return nextMember();
  }
  if (!asItArrives)
    return open(*kind,
                std::make_unique<SliceSource>(*file_, 0, kind->readLimit),
                name_, std::nullopt);
  // A content is held whole, up to its kind's limit: any length where it
  // has no signature, as a file has.
  Content content = readWhole(
      *source, kind ? kind->readLimit : DefaultKind.readLimit, sizeHint);
  content_.reset();
  if (content.passedOver)
    return std::nullopt;
  // Read as a file is, whatever its length: only no other wrapping.
  auto bytes = std::make_unique<MemorySource>(std::move(content.bytes));
  const Kind &inner = kindOf(*bytes);
  if (inner.isContainer())
    return std::nullopt;
  return open(inner, std::move(bytes), unpackedName(name_), std::nullopt);
}

std::optional<ImageSet::Image> ImageSet::nextMember() {
  if (!members_)
    return std::nullopt;
  while (std::optional<Member> member = members_->next()) {
    if (const Kind *kind = memberKindOf(*member->bytes))
      return open(*kind, std::move(member->bytes), member->name, member->name);
  }
  members_.reset();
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
