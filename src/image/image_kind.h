// Every kind of file tvx opens, one record apiece in one table: its name,
// the ending names are completed with, its signature or lengths, how its
// directory is reached, and its layout. A file's kind is decided once, from
// its content and never from its name.
#pragma once

#include "image/disk_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tvx {

/// Enough of a file's start for every signature: a T64's is anywhere in
/// its first 32 bytes.
inline constexpr std::size_t SignatureLength = 32;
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
};

using Signature = bool (*)(std::span<const std::uint8_t> start);

struct ImageKind {
  std::string_view name;
  /// What names are completed with, in the table's order; none for gzip,
  /// whose names are only taken as they stand.
  std::string_view ending;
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
    return reach == Reach::Gzip || reach == Reach::Zip;
  }
};

namespace kinds {

bool isGzip(std::span<const std::uint8_t> start);
bool isZip(std::span<const std::uint8_t> start);
bool isG64(std::span<const std::uint8_t> start);
bool isX64(std::span<const std::uint8_t> start);
bool isT64(std::span<const std::uint8_t> start);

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

} // namespace kinds

/// Every kind, in the order names are completed with their endings. The
/// first is what every file is that no other kind claims.
inline constexpr ImageKind Kinds[] = {
    {.name = "D64",
     .ending = ".D64",
     .signature = nullptr,
     .lengths = kinds::D64Lengths,
     .reach = Reach::Sectors,
     .layout = &D64Layout},
    {.name = "D71",
     .ending = ".D71",
     .signature = nullptr,
     .lengths = kinds::D71Lengths,
     .reach = Reach::Sectors,
     .layout = &D71Layout},
    {.name = "D81",
     .ending = ".D81",
     .signature = nullptr,
     .lengths = kinds::D81Lengths,
     .reach = Reach::Sectors,
     .layout = &D81Layout},
    {.name = "G64",
     .ending = ".G64",
     .signature = kinds::isG64,
     .lengths = {},
     .reach = Reach::Gcr,
     .layout = &G64Layout},
    {.name = "X64",
     .ending = ".X64",
     .signature = kinds::isX64,
     .lengths = {},
     .reach = Reach::AfterHeader,
     .layout = nullptr},
    {.name = "ZIP",
     .ending = ".ZIP",
     .signature = kinds::isZip,
     .lengths = {},
     .reach = Reach::Zip,
     .layout = nullptr},
    {.name = "T64",
     .ending = ".T64",
     .signature = kinds::isT64,
     .lengths = {},
     .reach = Reach::Tape,
     .layout = nullptr},
    {.name = "D80",
     .ending = ".D80",
     .signature = nullptr,
     .lengths = kinds::D80Lengths,
     .reach = Reach::Sectors,
     .layout = &D80Layout},
    {.name = "D82",
     .ending = ".D82",
     .signature = nullptr,
     .lengths = kinds::D82Lengths,
     .reach = Reach::Sectors,
     .layout = &D82Layout},
    {.name = "GZ",
     .ending = {},
     .signature = kinds::isGzip,
     .lengths = {},
     .reach = Reach::Gzip,
     .layout = nullptr},
};

/// The kind of every file that no signature and no length claims.
inline constexpr const ImageKind &DefaultKind = Kinds[0];

namespace kinds {

constexpr std::size_t endingCount() {
  std::size_t count = 0;
  for (const ImageKind &kind : Kinds)
    count += kind.ending.empty() ? 0u : 1u;
  return count;
}

constexpr std::array<std::string_view, endingCount()> endings() {
  std::array<std::string_view, endingCount()> all{};
  std::size_t n = 0;
  for (const ImageKind &kind : Kinds)
    if (!kind.ending.empty())
      all[n++] = kind.ending;
  return all;
}

} // namespace kinds

/// The endings names are completed with, in the order they are tried.
inline constexpr std::array KindEndings = kinds::endings();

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
