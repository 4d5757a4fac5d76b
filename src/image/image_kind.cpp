// Signatures and lengths, and the table asked with them.
#include "image/image_kind.h"

#include "archive/signatures.h"
#include "archive/tar.h"
#include "base/ascii.h"
#include "base/starts_with.h"

#include <algorithm>

namespace tvx {
namespace {

constexpr std::uint8_t G64Signature[] = {'G', 'C', 'R', '-',
                                         '1', '5', '4', '1'};
constexpr std::uint8_t X64Signature[] = {0x43, 0x15, 0x41, 0x64};
// A T64 starts with "C64" and says "TAPE", in any case, in its first 32
// bytes: "C64 tape image file", "C64S tape file", "C64S TAPE FILE", ...
constexpr std::uint8_t T64Signature[] = {'C', '6', '4'};
constexpr std::string_view T64Word = "TAPE";
constexpr std::size_t T64WordWithin = 32;

constexpr bool isLengthPair(std::uint64_t sectors, std::uint64_t withErrors) {
  return sectors % SectorSize == 0 &&
         withErrors == sectors + sectors / SectorSize;
}

/// Every kind's lengths: each a number of whole sectors followed by the
/// same with an error byte a sector, one of them its layout's, and no
/// length claimed by two kinds.
constexpr bool lengthsAreSound() {
  for (const ImageKind &kind : Kinds) {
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
    for (const ImageKind &other : Kinds)
      for (std::uint64_t length : kind.lengths)
        if (&other != &kind &&
            std::find(other.lengths.begin(), other.lengths.end(), length) !=
                other.lengths.end())
          return false;
  }
  return true;
}
static_assert(lengthsAreSound());

// That each way of reach has the layout it needs is a test's to say: the
// sanitizers' null checks make an address unfit for a static assertion.

} // namespace

namespace kinds {

bool isGzip(std::span<const std::uint8_t> start) {
  return startsWith(start, GzipSignature);
}

bool isZip(std::span<const std::uint8_t> start) {
  return startsWith(start, ZipLocalSignature) ||
         startsWith(start, ZipEndSignature);
}

bool isG64(std::span<const std::uint8_t> start) {
  return startsWith(start, G64Signature);
}

bool isX64(std::span<const std::uint8_t> start) {
  return startsWith(start, X64Signature);
}

bool isTar(std::span<const std::uint8_t> start) { return isTarHeader(start); }

bool isT64(std::span<const std::uint8_t> start) {
  if (!startsWith(start, T64Signature))
    return false;
  std::span<const std::uint8_t> within =
      start.first(std::min(start.size(), T64WordWithin));
  return std::search(within.begin(), within.end(), T64Word.begin(),
                     T64Word.end(), [](std::uint8_t byte, char letter) {
                       return asciiUpper(static_cast<char>(byte)) == letter;
                     }) != within.end();
}

} // namespace kinds

const ImageKind *kindBySignature(std::span<const std::uint8_t> start) {
  for (const ImageKind &kind : Kinds)
    if (kind.signature && kind.signature(start))
      return &kind;
  return nullptr;
}

const ImageKind *kindByLength(std::uint64_t length) {
  for (const ImageKind &kind : Kinds)
    if (std::find(kind.lengths.begin(), kind.lengths.end(), length) !=
        kind.lengths.end())
      return &kind;
  return nullptr;
}

const ImageKind &kindOf(std::span<const std::uint8_t> start,
                        std::uint64_t length) {
  if (const ImageKind *kind = kindBySignature(start))
    return *kind;
  if (const ImageKind *kind = kindByLength(length))
    return *kind;
  return DefaultKind;
}

} // namespace tvx
