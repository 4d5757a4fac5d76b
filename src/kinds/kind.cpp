// Signatures and lengths, the table asked with them, and how each kind is
// read.
#include "kinds/kind.h"

#include "archive/gzip.h"
#include "archive/tar.h"
#include "archive/zip.h"
#include "base/starts_with.h"
#include "image/arkive.h"
#include "image/g64.h"
#include "image/lynx.h"
#include "image/pc64.h"
#include "image/tap.h"
#include "image/tape.h"

#include <algorithm>
#include <array>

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
bool isGzip(std::span<const std::uint8_t> start, std::uint64_t) {
  return tvx::isGzip(start);
}
bool isZip(std::span<const std::uint8_t> start, std::uint64_t) {
  return tvx::isZip(start);
}
bool isTar(std::span<const std::uint8_t> start, std::uint64_t) {
  return tvx::isTar(start);
}
bool isG64(std::span<const std::uint8_t> start, std::uint64_t) {
  return tvx::isG64(start);
}
bool isT64(std::span<const std::uint8_t> start, std::uint64_t) {
  return tvx::isT64(start);
}
bool isTap(std::span<const std::uint8_t> start, std::uint64_t length) {
  return tvx::isTap(start, length);
}
bool isPc64(std::span<const std::uint8_t> start, std::uint64_t) {
  return tvx::isPc64(start);
}
bool isLynx(ByteSource &bytes) { return tvx::isLynx(bytes); }
bool isArkive(ByteSource &bytes) { return tvx::isArkive(bytes); }

std::unique_ptr<ImageReader> openSectors(const Kind &kind,
                                         std::unique_ptr<ByteSource> bytes,
                                         std::string_view) {
  return readDisk(*kind.layout, std::move(bytes));
}

std::unique_ptr<ImageReader>
openG64(const Kind &, std::unique_ptr<ByteSource> bytes, std::string_view) {
  return readG64(std::move(bytes));
}

std::unique_ptr<ImageReader>
openT64(const Kind &, std::unique_ptr<ByteSource> bytes, std::string_view) {
  return readT64(std::move(bytes));
}

std::unique_ptr<ImageReader>
openTap(const Kind &, std::unique_ptr<ByteSource> bytes, std::string_view) {
  return readTap(std::move(bytes));
}

std::unique_ptr<ImageReader>
openLynx(const Kind &, std::unique_ptr<ByteSource> bytes, std::string_view) {
  return readLynx(std::move(bytes));
}

std::unique_ptr<ImageReader>
openArkive(const Kind &, std::unique_ptr<ByteSource> bytes, std::string_view) {
  return readArkive(std::move(bytes));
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

const Kind *kindBySignature(std::span<const std::uint8_t> start,
                            std::uint64_t length) {
  // Zeros past a short start, as past the end of a file.
  std::array<std::uint8_t, SignatureLength> padded{};
  if (start.size() < SignatureLength) {
    std::copy(start.begin(), start.end(), padded.begin());
    start = padded;
    length = std::min<std::uint64_t>(length, start.size());
  }
  for (unsigned rank = 0; rank <= LastSignatureRank; ++rank)
    for (const Kind &kind : Kinds)
      if (kind.signature && kind.signatureRank == rank &&
          kind.signature(start, length))
        return &kind;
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
  std::size_t got = bytes.readAt(0, start);
  const std::uint64_t length = bytes.size();
  if (const Kind *kind = kindBySignature(std::span(start).first(got), length))
    return *kind;
  if (const Kind *kind = kindByLength(length))
    return *kind;
  if (const Kind *kind = kindByRules(bytes))
    return *kind;
  return DefaultKind;
}

std::size_t memberLimit(std::span<const std::uint8_t> start) {
  // Fewer bytes than were asked for are the whole content.
  const std::uint64_t length =
      start.size() < SignatureLength ? start.size() : ~std::uint64_t{0};
  const Kind *kind = kindBySignature(start, length);
  if (!kind)
    return static_cast<std::size_t>(LongestImageLength);
  return kind->isContainer() ? 0 : kind->readLimit;
}

} // namespace tvx
