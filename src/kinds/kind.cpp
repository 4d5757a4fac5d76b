// Signatures and lengths, the table asked with them, and how each kind is
// read.
#include "kinds/kind.h"

#include "base/starts_with.h"

#include <algorithm>
#include <array>
#include <span>

namespace tvx {
namespace {

constexpr std::uint8_t X64Signature[] = {0x43, 0x15, 0x41, 0x64};

constexpr bool isLengthPair(std::uint64_t sectors, std::uint64_t withErrors) {
  return sectors % SectorSize == 0 &&
         withErrors == sectors + sectors / SectorSize;
}

/// Every kind's lengths: each a number of whole sectors followed by the
/// same with an error byte a sector, one of them its layout's, and no
/// length claimed by two kinds.
constexpr bool lengthsAreSound() {
  for (const Kind &kind : Kinds) {
    if (kind.lengths.size() % 2 != 0)
      return false;
    for (std::size_t i = 0; i < kind.lengths.size(); i += 2)
      if (!isLengthPair(kind.lengths[i], kind.lengths[i + 1]))
        return false;
    if (!kind.lengths.empty() &&
        std::find(kind.lengths.begin(), kind.lengths.end(),
                  kind.layout->sectorCount() * SectorSize) ==
            kind.lengths.end())
      return false;
    for (const Kind &other : Kinds)
      for (std::uint64_t length : kind.lengths)
        if (&other != &kind &&
            std::find(other.lengths.begin(), other.lengths.end(), length) !=
                other.lengths.end())
          return false;
  }
  return true;
}
static_assert(lengthsAreSound());
static_assert(SignatureLength >= TarBlockSize);
static_assert(SignatureLength <= GzipContent::HeadLength);

constexpr std::uint64_t ShortestImageLength = [] {
  std::uint64_t shortest = LongestImageLength;
  for (const Kind &kind : Kinds)
    for (std::uint64_t length : kind.lengths)
      shortest = std::min(shortest, length);
  return shortest;
}();

constexpr unsigned LastSignatureRank = [] {
  unsigned last = 0;
  for (const Kind &kind : Kinds)
    last = std::max(last, kind.signatureRank);
  return last;
}();

// That each way of reading has what it needs is a test's to say: the
// sanitizers' null checks make an address unfit for a static assertion.

} // namespace

namespace kinds {

bool isX64(std::span<const std::uint8_t> start, std::uint64_t) {
  return startsWith(start, X64Signature);
}

std::unique_ptr<ImageReader> openSectors(const Kind &kind,
                                         std::unique_ptr<ByteSource> bytes,
                                         std::string_view) {
  return readDisk(*kind.layout, std::move(bytes));
}

std::unique_ptr<ImageReader> openPc64(const Kind &,
                                      std::unique_ptr<ByteSource> bytes,
                                      std::string_view name) {
  return readPc64(std::move(bytes), name);
}

std::unique_ptr<MemberWalk> zipMembers(ByteSource &bytes, ArchiveRun &run,
                                       bool) {
  return std::make_unique<ZipMembers>(bytes, run);
}

std::unique_ptr<MemberWalk> tarMembers(ByteSource &bytes, ArchiveRun &run,
                                       bool asItArrives) {
  return std::make_unique<TarMembers>(bytes, run, asItArrives);
}

Unwrapped gunzip(ByteSource &file, ArchiveRun &run) {
  auto content = std::make_unique<GzipContent>(file, run.inflater, run.budget);
  std::uint64_t hint = content->sizeHint();
  return {std::move(content), hint};
}

} // namespace kinds

namespace {

/// Some of the kinds, in an order: in place, with room for them all.
struct KindList {
  std::array<const Kind *, std::size(Kinds)> kinds{};
  std::size_t count = 0;
  std::span<const Kind *const> all() const { return {kinds.data(), count}; }
};

/// The kinds with a signature, in the order they are tested: by rank,
/// and in the table's order within one. Worked out once, when first asked:
/// not in the build, as the sanitizers' null checks make a function's
/// address unfit for a constant expression, and not as the program starts,
/// before which another file's objects may ask.
const KindList &signatureOrder() {
  static const KindList order = [] {
    KindList kinds;
    for (unsigned rank = 0; rank <= LastSignatureRank; ++rank)
      for (const Kind &kind : Kinds)
        if (kind.signature && kind.signatureRank == rank)
          kinds.kinds[kinds.count++] = &kind;
    return kinds;
  }();
  return order;
}

/// The kinds with rules that may accept a file by its start and length.
const KindList &rulesKinds() {
  static const KindList kinds = [] {
    KindList found;
    for (const Kind &kind : Kinds)
      if (kind.mayAccept)
        found.kinds[found.count++] = &kind;
    return found;
  }();
  return kinds;
}

/// A source whose first bytes, already read, are given from memory: the
/// kinds' rules look at them again and again.
class StartHeldSource final : public ByteSource {
public:
  StartHeldSource(ByteSource &whole, std::span<const std::uint8_t> start)
      : whole_(whole), start_(start) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    if (offset < start_.size() && out.size() <= start_.size() - offset) {
      std::copy_n(start_.begin() + static_cast<std::ptrdiff_t>(offset),
                  out.size(), out.begin());
      return out.size();
    }
    return whole_.readAt(offset, out);
  }
  std::uint64_t size() override { return whole_.size(); }

private:
  ByteSource &whole_;
  std::span<const std::uint8_t> start_;
};

/// The kind whose rules accept a source whose first bytes are `start`.
const Kind *kindByRules(ByteSource &bytes,
                        std::span<const std::uint8_t> start) {
  StartHeldSource held(bytes, start);
  return kindByRules(held);
}

} // namespace

const Kind *kindBySignature(std::span<const std::uint8_t> start,
                            std::uint64_t length) {
  for (const Kind *kind : signatureOrder().all())
    if (kind->signature(start, length))
      return kind;
  return nullptr;
}

const Kind *kindByLength(std::uint64_t length) {
  // Most members are far shorter than any disk, or longer than all.
  if (length < ShortestImageLength || length > LongestImageLength)
    return nullptr;
  for (const Kind &kind : Kinds)
    if (std::find(kind.lengths.begin(), kind.lengths.end(), length) !=
        kind.lengths.end())
      return &kind;
  return nullptr;
}

const Kind *kindByRules(ByteSource &bytes) {
  for (const Kind &kind : Kinds)
    if (kind.accepts && kind.accepts(bytes))
      return &kind;
  return nullptr;
}

const Kind &kindOf(ByteSource &bytes) {
  std::array<std::uint8_t, SignatureLength> start{};
  std::span<const std::uint8_t> read =
      std::span(start).first(bytes.readAt(0, start));
  const std::uint64_t length = bytes.size();
  if (const Kind *kind = kindBySignature(read, length))
    return *kind;
  if (const Kind *kind = kindByLength(length))
    return *kind;
  if (const Kind *kind = kindByRules(bytes, read))
    return *kind;
  return DefaultKind;
}

const Kind *memberKindOf(ByteSource &bytes) {
  std::array<std::uint8_t, SignatureLength> start{};
  std::span<const std::uint8_t> read =
      std::span(start).first(bytes.readAt(0, start));
  const std::uint64_t length = bytes.size();
  const Kind *kind = kindBySignature(read, length);
  if (!kind)
    kind = kindByLength(length);
  if (!kind)
    kind = kindByRules(bytes, read);
  return kind && !kind->isContainer() ? kind : nullptr;
}

std::size_t memberLimit(std::span<const std::uint8_t> start,
                        std::uint64_t length) {
  // Fewer bytes than were asked for are the whole content.
  if (start.size() < SignatureLength)
    length = start.size();
  const Kind *kind = kindBySignature(
      start, length == UnknownLength ? SignatureLength : length);
  if (kind)
    return kind->isContainer() ? 0 : kind->readLimit;
  if (length == UnknownLength)
    return static_cast<std::size_t>(LongestImageLength);
  // Of a known length, an image by that length or by a kind's rules; any
  // other member is passed over before it is read.
  if (const Kind *byLength = kindByLength(length))
    return byLength->readLimit;
  for (const Kind *rules : rulesKinds().all())
    if (rules->mayAccept(start, length))
      return static_cast<std::size_t>(LongestImageLength);
  return 0;
}

} // namespace tvx
