// gzip files and zip archives made in the test with zlib, and damaged on
// request: members of every kind, sizes and offsets that lie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx::test {

using Bytes = std::vector<std::uint8_t>;

/// Raw deflate data of `content`.
Bytes deflateRaw(const Bytes &content);

/// What a gzip header carries besides its fixed part.
struct GzipFields {
  bool extra = false;
  bool name = false;
  bool comment = false;
  bool headerCrc = false;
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
  };

  ZipBuilder &add(std::string name, Bytes content,
                  std::uint16_t method = Deflated);
  ZipBuilder &add(Member member);
  /// The end record's count of entries, where it lies.
  ZipBuilder &claimEntries(std::uint16_t count);
  /// A comment after the end record.
  ZipBuilder &comment(std::string text);

  Bytes build() const;

private:
  std::vector<Member> members_;
  std::optional<std::uint16_t> claimedEntries_;
  std::string comment_;
};

} // namespace tvx::test
