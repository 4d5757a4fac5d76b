// gzip files and zip archives made in the test with zlib, and damaged on
// request: members of every kind, sizes and offsets that lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

using Bytes = std::vector<std::uint8_t>;

/// `size` bytes that climb in steps, each a few times over: contents that
/// deflate smaller than they are, and whose slices tell apart where they
/// came from.
Bytes patternedBytes(std::size_t size);

/// Raw deflate data of `content`.
Bytes deflateRaw(const Bytes &content);

/// What a gzip header carries besides its fixed part.
struct GzipFields {
  bool extra = false;
  bool name = false;
  bool comment = false;
  bool headerCrc = false;
  std::uint8_t method = 8; // deflate, the only one there is
  /// The content in stored blocks, then 200 KiB of empty ones and an
  /// empty last block: the stream's end comes long after the content, in
  /// a read of its own.
  bool storedBlocks = false;
};

/// A gzip file of `content`, CRC and length in its trailer.
Bytes gzipOf(const Bytes &content, const GzipFields &fields = {});

class ZipBuilder {
public:
  static constexpr std::uint16_t Stored = 0;
  static constexpr std::uint16_t Deflated = 8;
  static constexpr std::uint16_t Bzip2 = 12; // a method tvx does not read
  static constexpr std::uint16_t Encrypted = 0x0001;

  struct Member {
    std::string name;
    Bytes content;
    std::uint16_t method = Deflated;
    std::uint16_t flags = 0;
    /// What the central directory says, where it lies.
    std::optional<std::uint32_t> claimedCompressedSize;
    std::optional<std::uint32_t> claimedLocalHeader;
    std::optional<std::uint16_t> claimedNameLength;
    /// A comment in the central directory entry, after its name and extra.
    std::string entryComment;
    /// The signatures of the local header and the central entry damaged.
    bool damagedLocalSignature = false;
    bool damagedEntrySignature = false;
    /// The member's data as given, in place of its content's: for data
    /// no compressor makes.
    std::optional<Bytes> rawData;
  };

  ZipBuilder &add(std::string name, Bytes content,
                  std::uint16_t method = Deflated);
  ZipBuilder &add(Member member);
  /// The end record's count of entries, where it lies.
  ZipBuilder &claimEntries(std::uint16_t count);
  /// The end record's count of the entries on this disk, where it differs
  /// from the count of them all (as in a split archive's last part).
  ZipBuilder &entriesOnThisDisk(std::uint16_t count);
  /// A comment after the end record.
  ZipBuilder &comment(std::string text);
  /// Sizes and offsets in zip64 extra fields, their 32-bit fields reading
  /// 0xFFFFFFFF, and the count and offset in a zip64 end record that a
  /// locator before the end record names, the end record's own reading
  /// 0xFFFF and 0xFFFFFFFF.
  ZipBuilder &zip64();
  /// The CRC and sizes in a data descriptor after each member's data, the
  /// local header's zero, as a zip made from a stream has them.
  ZipBuilder &dataDescriptors();
  /// Bytes before the archive (a self-extractor's), its offsets counting
  /// them as `zip -A` makes them.
  ZipBuilder &prepend(Bytes bytes);
  /// After the archive, the end record of another part of a split archive,
  /// whose directory is not in this file.
  ZipBuilder &foreignEndRecord();
  /// The central directory entry of member `index` given `times` more
  /// times, each pointing at the same data.
  ZipBuilder &repeatEntry(std::size_t index, unsigned times);

  Bytes build() const;

private:
  std::vector<Member> members_;
  std::optional<std::uint16_t> claimedEntries_;
  std::optional<std::uint16_t> entriesOnThisDisk_;
  std::string comment_;
  bool zip64_ = false;
  bool dataDescriptors_ = false;
  Bytes prepended_;
  bool foreignEndRecord_ = false;
  std::size_t repeated_ = 0;
  unsigned repeats_ = 0;
};

/// Raw deflate data that inflates to nothing: `blocks` empty stored
/// blocks, then a last one.
Bytes emptyDeflateBlocks(std::size_t blocks);

/// Makes the first 512 bytes of `file` (grown to them where shorter) a tar
/// header: its magic, and the checksum of what else it holds.
void makeTarHeader(Bytes &file);

/// A tar archive made in the test, as ustar lays it out: a header a member,
/// its data in 512-byte blocks, two zero blocks at the end.
class TarBuilder {
public:
  struct Member {
    std::string name;
    Bytes content;
    char type = '0';
    /// A GNU long-name record or a pax "path" record before the header,
    /// with the name in it; the header's own name field is cut to 100.
    enum class LongName { None, Gnu, Pax } longName = LongName::None;
    /// The ustar prefix: the part of the name before its last "/".
    bool prefix = false;
    bool base256Size = false;
    bool signedChecksum = false; // the sum of the bytes as signed ones
    bool badChecksum = false;
    /// An old tar's header: no "ustar" magic.
    bool noMagic = false;
    /// The size's octal digits after leading blanks, as some tars write.
    bool blankPaddedSize = false;
    std::optional<std::uint64_t> claimedSize;
  };
  TarBuilder &add(std::string name, Bytes content);
  TarBuilder &add(Member member);
  Bytes build() const;

private:
  std::vector<Member> members_;
};

/// A file's name and bytes.
struct NamedFile {
  std::string name;
  Bytes bytes;
};

/// Archives whose second member lies where no file reaches, after `disk`
/// as their first: a tar whose size is 2^63 in base 256, a zip64 entry
/// whose local header is at 2^63, and a zip whose end record has a zip64
/// locator pointing at 2^63 before it.
std::vector<NamedFile> filesWithUnreachableOffsets(const Bytes &disk);

} // namespace tvx::test
