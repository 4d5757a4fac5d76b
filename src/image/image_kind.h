// Every kind of file tvx opens, one record apiece in one table: its name,
// the ending names are completed with, its signature or lengths, how its
// directory is reached, and its layout. A file's kind is decided once, from
// its content and never from its name.
#pragma once

#include "image/disk_layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tvx {

/// Enough of a file's start for every signature: a tar archive's first
/// header is 512 bytes.
inline constexpr std::size_t SignatureLength = 512;
/// An X64 image's header, which is skipped unread.
inline constexpr std::uint64_t X64HeaderSize = 64;

/// How a kind's directory is reached from the bytes of its file.
enum class Reach {
  Sectors,     // sectors one after another from the first byte
  AfterHeader, // an X64: another kind's sectors after a header, by length
  Gcr,         // a G64: GCR tracks decoded into a D64's sectors
  Tape,        // a T64: a tape's slots, read from the file
  Gzip,        // a container: its first member's content, read as a file
  Zip,         // a container: its image members
  Tar,         // a container: its image members
};

using Signature = bool (*)(std::span<const std::uint8_t> start);

struct ImageKind {
  std::string_view name;
  /// What names are completed with, in the table's order; none for gzip,
  /// whose names are only taken as they stand.
  std::string_view ending;
  /// The same packed with gzip: tried after every kind's ending and the
  /// names that end in ".GZ", in the table's order.
  std::string_view packedEnding;
  /// Endings tried last of all, after every packed one.
  std::span<const std::string_view> lastEndings;
  /// Whether a file's first bytes (up to SignatureLength) are this kind's;
  /// none for a kind known by its length alone.
  Signature signature = nullptr;
  /// The lengths of a file of this kind's sectors, with and without error
  /// bytes.
  std::span<const std::uint64_t> lengths;
  Reach reach = Reach::Sectors;
  /// The sectors' layout, for Sectors and Gcr.
  const DiskLayout *layout = nullptr;

  constexpr bool isContainer() const {
    return reach == Reach::Gzip || reach == Reach::Zip || reach == Reach::Tar;
  }
};

namespace kinds {

bool isGzip(std::span<const std::uint8_t> start);
bool isZip(std::span<const std::uint8_t> start);
bool isG64(std::span<const std::uint8_t> start);
bool isX64(std::span<const std::uint8_t> start);
bool isT64(std::span<const std::uint8_t> start);
bool isTar(std::span<const std::uint8_t> start);

// A sector's error byte follows each length: n sectors, then n more bytes.
inline constexpr std::uint64_t D64Lengths[] = {
    174848, 175531, // 35 tracks
    196608, 197376, // 40 tracks
    205312, 206114, // 42 tracks
};
inline constexpr std::uint64_t D71Lengths[] = {349696, 351062};
inline constexpr std::uint64_t D81Lengths[] = {819200, 822400};
inline constexpr std::uint64_t D80Lengths[] = {533248, 535331};
inline constexpr std::uint64_t D82Lengths[] = {1066496, 1070662};
inline constexpr std::string_view TarEndings[] = {".TAR", ".TGZ", ".TAR.GZ"};

} // namespace kinds

/// Every kind, in the order names are completed with their endings. The
/// first is what every file is that no other kind claims.
inline constexpr ImageKind Kinds[] = {
    {.name = "D64",
     .ending = ".D64",
     .packedEnding = ".D64.GZ",
     .lastEndings = {},
     .signature = nullptr,
     .lengths = kinds::D64Lengths,
     .reach = Reach::Sectors,
     .layout = &D64Layout},
    {.name = "D71",
     .ending = ".D71",
     .packedEnding = ".D71.GZ",
     .lastEndings = {},
     .signature = nullptr,
     .lengths = kinds::D71Lengths,
     .reach = Reach::Sectors,
     .layout = &D71Layout},
    {.name = "D81",
     .ending = ".D81",
     .packedEnding = ".D81.GZ",
     .lastEndings = {},
     .signature = nullptr,
     .lengths = kinds::D81Lengths,
     .reach = Reach::Sectors,
     .layout = &D81Layout},
    {.name = "G64",
     .ending = ".G64",
     .packedEnding = ".G64.GZ",
     .lastEndings = {},
     .signature = kinds::isG64,
     .lengths = {},
     .reach = Reach::Gcr,
     .layout = &G64Layout},
    {.name = "X64",
     .ending = ".X64",
     .packedEnding = ".X64.GZ",
     .lastEndings = {},
     .signature = kinds::isX64,
     .lengths = {},
     .reach = Reach::AfterHeader,
     .layout = nullptr},
    {.name = "ZIP",
     .ending = ".ZIP",
     .packedEnding = ".ZIP.GZ",
     .lastEndings = {},
     .signature = kinds::isZip,
     .lengths = {},
     .reach = Reach::Zip,
     .layout = nullptr},
    {.name = "T64",
     .ending = ".T64",
     .packedEnding = ".T64.GZ",
     .lastEndings = {},
     .signature = kinds::isT64,
     .lengths = {},
     .reach = Reach::Tape,
     .layout = nullptr},
    {.name = "D80",
     .ending = ".D80",
     .packedEnding = ".D80.GZ",
     .lastEndings = {},
     .signature = nullptr,
     .lengths = kinds::D80Lengths,
     .reach = Reach::Sectors,
     .layout = &D80Layout},
    {.name = "D82",
     .ending = ".D82",
     .packedEnding = ".D82.GZ",
     .lastEndings = {},
     .signature = nullptr,
     .lengths = kinds::D82Lengths,
     .reach = Reach::Sectors,
     .layout = &D82Layout},
    {.name = "TAR",
     .ending = {},
     .packedEnding = {},
     .lastEndings = kinds::TarEndings,
     .signature = kinds::isTar,
     .lengths = {},
     .reach = Reach::Tar,
     .layout = nullptr},
    {.name = "GZ",
     .ending = {},
     .packedEnding = {},
     .lastEndings = {},
     .signature = kinds::isGzip,
     .lengths = {},
     .reach = Reach::Gzip,
     .layout = nullptr},
};

/// The kind of every file that no signature and no length claims.
inline constexpr const ImageKind &DefaultKind = Kinds[0];

namespace kinds {

/// Every kind's ending of one sort, in the table's order.
template <std::size_t Count, class Of> constexpr auto endingsOf(Of of) {
  std::array<std::string_view, Count> all{};
  std::size_t n = 0;
  for (const ImageKind &kind : Kinds)
    for (std::string_view ending : of(kind))
      if (!ending.empty())
        all[n++] = ending;
  return all;
}

template <class Of> constexpr std::size_t countOf(Of of) {
  std::size_t count = 0;
  for (const ImageKind &kind : Kinds)
    for (std::string_view ending : of(kind))
      count += ending.empty() ? 0u : 1u;
  return count;
}

constexpr auto MainOf = [](const ImageKind &kind) {
  return std::array<std::string_view, 1>{kind.ending};
};
constexpr auto PackedOf = [](const ImageKind &kind) {
  return std::array<std::string_view, 1>{kind.packedEnding};
};
constexpr auto LastOf = [](const ImageKind &kind) { return kind.lastEndings; };

/// The longest a content can be that is an image by its length alone.
constexpr std::uint64_t longestLength() {
  std::uint64_t longest = 0;
  for (const ImageKind &kind : Kinds)
    for (std::uint64_t length : kind.lengths)
      longest = std::max(longest, length);
  return longest;
}

} // namespace kinds

/// The endings names are completed with, in the order they are tried.
inline constexpr std::array KindEndings =
    kinds::endingsOf<kinds::countOf(kinds::MainOf)>(kinds::MainOf);
/// The same packed with gzip, tried after the names that end in ".GZ".
inline constexpr std::array PackedEndings =
    kinds::endingsOf<kinds::countOf(kinds::PackedOf)>(kinds::PackedOf);
/// The endings tried last of all.
inline constexpr std::array LastEndings =
    kinds::endingsOf<kinds::countOf(kinds::LastOf)>(kinds::LastOf);

/// A member without a signature can be an image only by its length: one
/// longer than this is none.
inline constexpr std::uint64_t LongestImageLength = kinds::longestLength();
static_assert(LongestImageLength == 1070662);

/// The kind whose signature the file's first bytes have; none where no
/// kind's signature is there.
const ImageKind *kindBySignature(std::span<const std::uint8_t> start);

/// The kind of sectors one after another with this length; none for a
/// length no kind has.
const ImageKind *kindByLength(std::uint64_t length);

/// A file's kind: by its signature, else by its length, else the default.
const ImageKind &kindOf(std::span<const std::uint8_t> start,
                        std::uint64_t length);

} // namespace tvx
