// Every kind of file tvx opens, one record apiece in one table: its name,
// the ending names are completed with, its signature or lengths, how much
// of it is read, and how it is read: an image kind opens a directory, a
// container yields members, and gzip unwraps a content whose own kind is
// then decided. A file's kind is decided once, from its content and never
// from its name.
#pragma once

#include "archive/gzip.h"
#include "archive/members.h"
#include "archive/tar.h"
#include "archive/zip.h"
#include "image/arkive.h"
#include "image/disk_layout.h"
#include "image/g64.h"
#include "image/image_reader.h"
#include "image/lynx.h"
#include "image/pc64.h"
#include "image/tap.h"
#include "image/tape.h"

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

/// Whether a file's first SignatureLength bytes (fewer where it is
/// shorter: bytes past its end are zeros) are a kind's; `length` is the
/// file's, or at least SignatureLength where that is not known yet.
using Signature = bool (*)(std::span<const std::uint8_t> start,
                           std::uint64_t length);
/// Whether a file is of a kind known by rules that read more than its
/// start.
using Accepts = bool (*)(ByteSource &bytes);
/// Whether those rules may accept a file of this start and length: false
/// for nearly every other file, which is then read no further.
using MayAccept = bool (*)(std::span<const std::uint8_t> start,
                           std::uint64_t length);
/// The reader of an image of `kind` in `bytes`, a file or content of the
/// name `name` (a kind whose file's type is told by its name reads it).
using OpenImage = std::unique_ptr<ImageReader> (*)(
    const Kind &kind, std::unique_ptr<ByteSource> bytes, std::string_view name);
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
  std::span<const std::string_view> endings = {};
  /// Endings tried after every packed one.
  std::span<const std::string_view> lastEndings = {};
  /// Whether a file's first bytes are this kind's; none for a kind known
  /// by its length alone.
  Signature signature = nullptr;
  /// Signatures are tested by rank, and in the table's order within one:
  /// a later rank's would also pass the files of an earlier one.
  unsigned signatureRank = 0;
  /// The lengths of a file of this kind's sectors, with and without error
  /// bytes.
  std::span<const std::uint64_t> lengths = {};
  /// Rules tested after every signature and length, before a file is taken
  /// for the default kind.
  Accepts accepts = nullptr;
  MayAccept mayAccept = nullptr;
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
  /// Whether it is the kind that unwraps, said where the table is worked
  /// out at compile time: the sanitizers' null checks make a function's
  /// address unfit there.
  bool packs = false;

  constexpr bool isContainer() const { return members || unwrap; }
};

/// How much of a tape as recorded is read: more than 100 minutes of pulses
/// at the ROM's speed.
inline constexpr std::size_t TapeContentLimit = 16 * 1024 * 1024;

namespace kinds {

std::unique_ptr<ImageReader> openSectors(const Kind &kind,
                                         std::unique_ptr<ByteSource> bytes,
                                         std::string_view name);
std::unique_ptr<ImageReader> openPc64(const Kind &kind,
                                      std::unique_ptr<ByteSource> bytes,
                                      std::string_view name);
std::unique_ptr<MemberWalk> zipMembers(ByteSource &bytes, ArchiveRun &run,
                                       bool asItArrives);
std::unique_ptr<MemberWalk> tarMembers(ByteSource &bytes, ArchiveRun &run,
                                       bool asItArrives);
Unwrapped gunzip(ByteSource &file, ArchiveRun &run);
bool isX64(std::span<const std::uint8_t> start, std::uint64_t length);

/// A kind opened by a reader of its bytes alone.
template <std::unique_ptr<ImageReader> (*Read)(std::unique_ptr<ByteSource>)>
std::unique_ptr<ImageReader>
openWith(const Kind &, std::unique_ptr<ByteSource> bytes, std::string_view) {
  return Read(std::move(bytes));
}

/// A signature its first bytes tell alone, whatever the file's length.
template <bool (*Is)(std::span<const std::uint8_t>)>
bool byStart(std::span<const std::uint8_t> start, std::uint64_t) {
  return Is(start);
}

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
inline constexpr std::string_view D64Endings[] = {".D64"};
inline constexpr std::string_view D71Endings[] = {".D71"};
inline constexpr std::string_view D81Endings[] = {".D81"};
inline constexpr std::string_view G64Endings[] = {".G64"};
inline constexpr std::string_view X64Endings[] = {".X64"};
inline constexpr std::string_view ZipEndings[] = {".ZIP"};
inline constexpr std::string_view T64Endings[] = {".T64"};
inline constexpr std::string_view D80Endings[] = {".D80"};
inline constexpr std::string_view D82Endings[] = {".D82"};
inline constexpr std::string_view TapEndings[] = {".TAP"};
inline constexpr std::string_view LynxEndings[] = {".LNX"};
inline constexpr std::string_view ArkiveEndings[] = {".ARK"};
inline constexpr std::string_view Pc64Endings[] = {".P00", ".S00", ".U00",
                                                   ".R00"};
inline constexpr std::string_view GzipEndings[] = {".GZ"};
inline constexpr std::uint64_t X64HeaderSize = 64;

} // namespace kinds

/// Every kind, in the order names are completed with their endings. The
/// first is what every file is that no other kind claims.
inline constexpr Kind Kinds[] = {
    {.name = "D64",
     .endings = kinds::D64Endings,
     .lengths = kinds::D64Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D64Layout},
    {.name = "D71",
     .endings = kinds::D71Endings,
     .lengths = kinds::D71Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D71Layout},
    {.name = "D81",
     .endings = kinds::D81Endings,
     .lengths = kinds::D81Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D81Layout},
    {.name = "G64",
     .endings = kinds::G64Endings,
     .signature = kinds::byStart<isG64>,
     .readLimit = ContentLimit,
     .open = kinds::openWith<readG64>,
     .layout = &G64Layout},
    {.name = "X64",
     .endings = kinds::X64Endings,
     .signature = kinds::isX64,
     .readLimit = ContentLimit,
     .headerSize = kinds::X64HeaderSize},
    {.name = "ZIP",
     .endings = kinds::ZipEndings,
     .signature = kinds::byStart<isZip>,
     .members = kinds::zipMembers},
    {.name = "T64",
     .endings = kinds::T64Endings,
     .signature = kinds::byStart<isT64>,
     .signatureRank = 1,
     .readLimit = ContentLimit,
     .open = kinds::openWith<readT64>},
    {.name = "D80",
     .endings = kinds::D80Endings,
     .lengths = kinds::D80Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D80Layout},
    {.name = "D82",
     .endings = kinds::D82Endings,
     .lengths = kinds::D82Lengths,
     .readLimit = ContentLimit,
     .open = kinds::openSectors,
     .layout = &D82Layout},
    {.name = "TAP",
     .endings = kinds::TapEndings,
     .signature = isTap,
     .readLimit = TapeContentLimit,
     .open = kinds::openWith<readTap>},
    {.name = "LNX",
     .endings = kinds::LynxEndings,
     .accepts = isLynx,
     .mayAccept = mayBeLynx,
     .readLimit = ContentLimit,
     .open = kinds::openWith<readLynx>},
    {.name = "ARK",
     .endings = kinds::ArkiveEndings,
     .accepts = isArkive,
     .mayAccept = mayBeArkive,
     .readLimit = ContentLimit,
     .open = kinds::openWith<readArkive>},
    {.name = "PC64",
     .endings = kinds::Pc64Endings,
     .signature = kinds::byStart<isPc64>,
     .readLimit = ContentLimit,
     .open = kinds::openPc64},
    {.name = "TAR",
     .lastEndings = kinds::TarEndings,
     .signature = kinds::byStart<isTar>,
     .members = kinds::tarMembers,
     .walksAsItArrives = true},
    {.name = "GZ",
     .endings = kinds::GzipEndings,
     .signature = kinds::byStart<isGzip>,
     .unwrap = kinds::gunzip,
     .packs = true},
};

/// The kind of every file that no signature and no length claims.
inline constexpr const Kind &DefaultKind = Kinds[0];

namespace kinds {

constexpr bool isCompletion(const Kind &kind) { return !kind.packs; }

constexpr std::size_t completionCount() {
  std::size_t count = 0;
  for (const Kind &kind : Kinds)
    count += isCompletion(kind) ? kind.endings.size() : 0;
  return count;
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
                       [](const Kind &kind) { return kind.packs; });
}
static_assert(std::count_if(std::begin(Kinds), std::end(Kinds),
                            [](const Kind &kind) { return kind.packs; }) == 1);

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
      for (std::string_view ending : kind.endings)
        all[n++] = ending;
  return all;
}();

/// What every name is tried with last of all, after it as it stands:
/// gzip's ".GZ".
inline constexpr std::string_view PackingEnding =
    kinds::packingKind().endings[0];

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

/// The kind whose signature the file's first bytes have (zeros past them
/// where they are fewer than SignatureLength), by rank; none where no
/// kind's signature is there. `length` is the file's, where known, and at
/// least as many as `start` holds.
const Kind *kindBySignature(std::span<const std::uint8_t> start,
                            std::uint64_t length = ~std::uint64_t{0});

/// The kind of sectors one after another with this length; none for a
/// length no kind has.
const Kind *kindByLength(std::uint64_t length);

/// The kind whose rules accept the source; none where no kind's do.
const Kind *kindByRules(ByteSource &bytes);

/// A file's kind: by its signature, else by its length, else by the
/// kinds' rules, else the default.
const Kind &kindOf(ByteSource &bytes);

/// The kind of a member's bytes, by its signature, its length or the
/// kinds' rules, never by its name (a program or a text beside the disks
/// is none); none where it is no image, or a container in a container.
const Kind *memberKindOf(ByteSource &bytes);

/// How long a member of a container may be, by its first bytes and its
/// length where that is known: one with an image kind's signature up to
/// that kind's limit, and a nested container not at all; one with none, of
/// a length not known yet, up to the longest image length (it can be an
/// image by its length alone); of a known length, up to its kind's limit
/// where the length or a kind's rules can make it an image, else not at
/// all.
std::size_t memberLimit(std::span<const std::uint8_t> start,
                        std::uint64_t length);

} // namespace tvx
