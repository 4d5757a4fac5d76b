// Every kind of file tvx opens, one record apiece in one table: its name,
// the ending names are completed with, its signature or lengths, how much
// of it is read, and how it is read: an image kind opens a directory, a
// container yields members, and gzip unwraps a content whose own kind is
// then decided. A file's kind is decided once, from its content and never
// from its name.
#pragma once

#include "archive/members.h"
#include "image/disk_layout.h"
#include "image/image_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tvx {

/// Enough of a file's start for every signature: a tar archive's first
/// header is 512 bytes. Bytes past the end of a short file read as zeros.
inline constexpr std::size_t SignatureLength = 512;
/// How much of an image file of a kind with a signature is read, and how
/// long a content of any image kind may be (a real one is under 1.1 MB).
inline constexpr std::size_t ContentLimit = 2 * 1024 * 1024;

struct Kind;

/// Whether a file's first SignatureLength bytes are a kind's.
using Signature = bool (*)(std::span<const std::uint8_t> start);
/// The reader of an image of `kind` in `bytes`.
using OpenImage = std::unique_ptr<ImageReader> (*)(
    const Kind &kind, std::unique_ptr<ByteSource> bytes);
/// A container's members in `bytes`, read where they lie or, where
/// `asItArrives`, in one read from the start on.
using WalkMembers = std::unique_ptr<MemberWalk> (*)(ByteSource &bytes,
                                                    ArchiveRun &run,
                                                    bool asItArrives);
/// The content a file wraps, read as it arrives.
struct Unwrapped {
  std::unique_ptr<ByteSource> content;
  std::uint64_t sizeHint = 0; // never trusted: only room
};
using Unwrap = Unwrapped (*)(ByteSource &file, ArchiveRun &run);

struct Kind {
  std::string_view name = {};
  /// What names are completed with, in the table's order; the unwrapping
  /// kind's is put after every name tried, last of all.
  std::string_view ending = {};
  /// Endings tried after every packed one.
  std::span<const std::string_view> lastEndings = {};
  /// Whether a file's first bytes are this kind's; none for a kind known
  /// by its length alone.
  Signature signature = nullptr;
  /// The lengths of a file of this kind's sectors, with and without error
  /// bytes.
  std::span<const std::uint64_t> lengths = {};
  /// An image kind's: no more of a file is read, and a longer content is
  /// none of this kind.
  std::size_t readLimit = 0;

  // An image kind: its reader, and for disks of sectors their layout.
  OpenImage open = nullptr;
  const DiskLayout *layout = nullptr;
  /// An image after a header this long that is not read: its sectors are
  /// the kind their length says.
  std::uint64_t headerSize = 0;

  // A container: its members, and whether it can walk them as its bytes
  // arrive (a zip's directory is at its end: it cannot).
  WalkMembers members = nullptr;
  bool walksAsItArrives = false;

  // Gzip: the content whose kind is decided next.
  Unwrap unwrap = nullptr;

  constexpr bool isContainer() const { return members || unwrap; }
};

namespace kinds {

bool isX64(std::span<const std::uint8_t> start);

std::unique_ptr<ImageReader> openSectors(const Kind &kind,
                                         std::unique_ptr<ByteSource> bytes);
std::unique_ptr<ImageReader> openG64(const Kind &kind,
                                     std::unique_ptr<ByteSource> bytes);
std::unique_ptr<ImageReader> openT64(const Kind &kind,
                                     std::unique_ptr<ByteSource> bytes);
std::unique_ptr<MemberWalk> zipMembers(ByteSource &bytes, ArchiveRun &run,
                                       bool asItArrives);
std::unique_ptr<MemberWalk> tarMembers(ByteSource &bytes, ArchiveRun &run,
                                       bool asItArrives);
Unwrapped gunzip(ByteSource &file, ArchiveRun &run);

bool isGzip(std::span<const std::uint8_t> start);
bool isZip(std::span<const std::uint8_t> start);
bool isTar(std::span<const std::uint8_t> start);
bool isG64(std::span<const std::uint8_t> start);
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
inline constexpr std::string_view TarEndings[] = {".TAR", ".TGZ", ".TAR.GZ"};
inline constexpr std::uint64_t X64HeaderSize = 64;

} // namespace kinds

/// Every kind, in the order names are completed with their endings. The
/// first is what every file is that no other kind claims.
inline constexpr Kind Kinds[] = {
    {.name = "D64",
     .ending = ".D64",
     .lengths = kinds::D64Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D64Layout},
    {.name = "D71",
     .ending = ".D71",
     .lengths = kinds::D71Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D71Layout},
    {.name = "D81",
     .ending = ".D81",
     .lengths = kinds::D81Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D81Layout},
    {.name = "G64",
     .ending = ".G64",
     .signature = kinds::isG64,
     .readLimit = ContentLimit,
     .open = kinds::openG64,
     .layout = &G64Layout},
    {.name = "X64",
     .ending = ".X64",
     .signature = kinds::isX64,
     .readLimit = ContentLimit,
     .headerSize = kinds::X64HeaderSize},
    {.name = "ZIP",
     .ending = ".ZIP",
     .signature = kinds::isZip,
     .members = kinds::zipMembers},
    {.name = "T64",
     .ending = ".T64",
     .signature = kinds::isT64,
     .readLimit = ContentLimit,
     .open = kinds::openT64},
    {.name = "D80",
     .ending = ".D80",
     .lengths = kinds::D80Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D80Layout},
    {.name = "D82",
     .ending = ".D82",
     .lengths = kinds::D82Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D82Layout},
    {.name = "TAR",
     .lastEndings = kinds::TarEndings,
     .signature = kinds::isTar,
     .members = kinds::tarMembers,
     .walksAsItArrives = true},
    {.name = "GZ",
     .ending = ".GZ",
     .signature = kinds::isGzip,
     .unwrap = kinds::gunzip},
};

/// The kind of every file that no signature and no length claims.
inline constexpr const Kind &DefaultKind = Kinds[0];

namespace kinds {

constexpr bool isCompletion(const Kind &kind) {
  return !kind.ending.empty() && !kind.unwrap;
}

constexpr std::size_t completionCount() {
  return static_cast<std::size_t>(
      std::count_if(std::begin(Kinds), std::end(Kinds), isCompletion));
}

constexpr std::size_t lastEndingCount() {
  std::size_t count = 0;
  for (const Kind &kind : Kinds)
    count += kind.lastEndings.size();
  return count;
}

/// The one kind that unwraps a content: its ending follows every other.
constexpr const Kind &packingKind() {
  return *std::find_if(std::begin(Kinds), std::end(Kinds),
                       [](const Kind &kind) { return kind.unwrap; });
}
static_assert(std::count_if(std::begin(Kinds), std::end(Kinds),
                            [](const Kind &kind) {
                              return kind.unwrap != nullptr;
                            }) == 1);

/// A packed ending's letters: a kind's ending and the packing one's.
struct EndingText {
  std::array<char, 16> letters{};
  std::size_t length = 0;
  constexpr std::string_view view() const { return {letters.data(), length}; }
};

/// The longest a content can be that is an image by its length alone.
constexpr std::uint64_t longestLength() {
  std::uint64_t longest = 0;
  for (const Kind &kind : Kinds)
    for (std::uint64_t length : kind.lengths)
      longest = std::max(longest, length);
  return longest;
}

} // namespace kinds

/// The endings names are completed with, in the order they are tried.
inline constexpr auto KindEndings = [] {
  std::array<std::string_view, kinds::completionCount()> all{};
  std::size_t n = 0;
  for (const Kind &kind : Kinds)
    if (kinds::isCompletion(kind))
      all[n++] = kind.ending;
  return all;
}();

/// What every name is tried with last of all, after it as it stands:
/// gzip's ".GZ".
inline constexpr std::string_view PackingEnding = kinds::packingKind().ending;

inline constexpr auto PackedEndingTexts = [] {
  std::array<kinds::EndingText, KindEndings.size()> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::size_t n = 0;
    for (char c : KindEndings[i])
      all[i].letters[n++] = c;
    for (char c : PackingEnding)
      all[i].letters[n++] = c;
    all[i].length = n;
  }
  return all;
}();

/// Each kind's ending with the packing one after it (".D64.GZ" ...).
inline constexpr auto PackedEndings = [] {
  std::array<std::string_view, KindEndings.size()> all{};
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i] = PackedEndingTexts[i].view();
  return all;
}();

/// The endings tried last of all.
inline constexpr auto LastEndings = [] {
  std::array<std::string_view, kinds::lastEndingCount()> all{};
  std::size_t n = 0;
  for (const Kind &kind : Kinds)
    for (std::string_view ending : kind.lastEndings)
      all[n++] = ending;
  return all;
}();

/// A content without a signature can be an image only by its length: one
/// longer than this is none.
inline constexpr std::uint64_t LongestImageLength = kinds::longestLength();
static_assert(LongestImageLength == 1070662);

/// The kind whose signature the file's first bytes have; none where no
/// kind's signature is there.
const Kind *kindBySignature(std::span<const std::uint8_t> start);

/// The kind of sectors one after another with this length; none for a
/// length no kind has.
const Kind *kindByLength(std::uint64_t length);

/// A file's kind: by its signature, else by its length, else the default.
const Kind &kindOf(std::span<const std::uint8_t> start, std::uint64_t length);

/// How long a member of a container may be, by its first bytes: one with
/// an image kind's signature up to that kind's limit, one with none up to
/// the longest image length (it can be an image by its length alone), and
/// a nested container not at all.
std::size_t memberLimit(std::span<const std::uint8_t> start);

} // namespace tvx
