// gzip and zip writers over zlib.
#include "support/archive_builder.h"

#include "support/little_endian.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace tvx::test {
namespace {

// Takes a std::string so that text with zero bytes in it survives: callers give such literals
// their length, since a plain C string would end at the first zero.
void append(Bytes &out, const std::string &text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Runs zlib's CRC-32 from its start value 0 over the bytes, so empty content gives 0.
std::uint32_t crcOf(const Bytes &content) {
  return static_cast<std::uint32_t>(
      crc32(0, content.data(), static_cast<uInt>(content.size())));
}

} // namespace

// The negative window bits make zlib leave out its own header and trailer, as the gzip and zip
// writers below put their own around the data.
Bytes deflateRaw(const Bytes &content) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // deflateBound is the most the stream can need, so the single deflate call with Z_FINISH can
  // reach the end; the buffer is then cut to what was written.
  Bytes out(deflateBound(&z, static_cast<uLong>(content.size())));
  z.next_in = const_cast<Bytef *>(content.data());
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END)
    throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

namespace {

/// Stored deflate blocks of `content`, then empty ones, more than a reader
/// takes at once (they hold 5 bytes each), then an empty last one.
Bytes storedDeflate(const Bytes &content) {
  constexpr std::size_t EmptyBlocks = 200 * 1024 / 5;
  // A stored block's length field has 16 bits, so 70000 bytes become one block of 65535 and one of
  // 4465. Empty content gives no such block, only the empty ones that follow.
  constexpr std::size_t MostPerBlock = 65535;
  Bytes out;
  for (std::size_t at = 0; at < content.size(); at += MostPerBlock) {
    std::size_t length = std::min(MostPerBlock, content.size() - at);
    out.push_back(0x00); // not the last, stored
    put16(out, static_cast<std::uint32_t>(length));
    // The length is followed by its one's complement, which a reader checks: 4465 is 0x1171, so
    // 0xEE8E follows.
    put16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
    out.insert(out.end(), content.begin() + static_cast<std::ptrdiff_t>(at),
               content.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  for (std::size_t i = 0; i < EmptyBlocks; ++i)
    append(out, std::string("\x00\x00\x00\xFF\xFF", 5));
  append(out, std::string("\x01\x00\x00\xFF\xFF", 5));
  return out;
}

} // namespace

// The flags byte announces which optional parts follow, and they must come in the order extra,
// name, comment, header CRC. A method other than 8 changes only the header byte; the data is
// deflate all the same.
Bytes gzipOf(const Bytes &content, const GzipFields &fields) {
  Bytes out = {0x1F, 0x8B, fields.method};
  std::uint8_t flags = 0;
  if (fields.headerCrc)
    flags |= 0x02;
  if (fields.extra)
    flags |= 0x04;
  if (fields.name)
    flags |= 0x08;
  if (fields.comment)
    flags |= 0x10;
  out.push_back(flags);
  put32(out, 0); // no time
  out.push_back(2);
  out.push_back(3); // Unix
  if (fields.extra) {
    // Six bytes: the two-letter id, a 2-byte length of 2, and the two bytes "xy".
    put16(out, 6);
    append(out, std::string("AB\x02\x00xy", 6));
  }
  if (fields.name) {
    append(out, "games.d64");
    out.push_back(0);
  }
  if (fields.comment) {
    // The gzip signature inside the comment shows whether a reader steps over the field or takes
    // the bytes for a new member.
    append(out, "a comment with \x1F\x8B in it");
    out.push_back(0);
  }
  // The low 16 bits of the CRC of all the header bytes so far, so this must come after the
  // optional fields and before the data.
  if (fields.headerCrc)
    put16(out, crcOf(out) & 0xFFFF);
  Bytes data =
      fields.storedBlocks ? storedDeflate(content) : deflateRaw(content);
  out.insert(out.end(), data.begin(), data.end());
  // The trailer describes the content before compression, whichever way it was packed.
  put32(out, crcOf(content));
  put32(out, static_cast<std::uint32_t>(content.size()));
  return out;
}

ZipBuilder &ZipBuilder::add(std::string name, Bytes content,
                            std::uint16_t method) {
  Member member;
  member.name = std::move(name);
  member.content = std::move(content);
  member.method = method;
  return add(std::move(member));
}

ZipBuilder &ZipBuilder::add(Member member) {
  members_.push_back(std::move(member));
  return *this;
}

// Changes only the end record's count, not the directory. It also stands in for the count on this
// disk unless that is set, and has no effect with zip64, where both fields read 0xFFFF.
ZipBuilder &ZipBuilder::claimEntries(std::uint16_t count) {
  claimedEntries_ = count;
  return *this;
}

ZipBuilder &ZipBuilder::comment(std::string text) {
  comment_ = std::move(text);
  return *this;
}

ZipBuilder &ZipBuilder::entriesOnThisDisk(std::uint16_t count) {
  entriesOnThisDisk_ = count;
  return *this;
}

ZipBuilder &ZipBuilder::zip64() {
  zip64_ = true;
  return *this;
}

ZipBuilder &ZipBuilder::dataDescriptors() {
  dataDescriptors_ = true;
  return *this;
}

ZipBuilder &ZipBuilder::prepend(Bytes bytes) {
  prepended_ = std::move(bytes);
  return *this;
}

ZipBuilder &ZipBuilder::foreignEndRecord() {
  foreignEndRecord_ = true;
  return *this;
}

// A later call replaces an earlier one. The index is checked in build(), which throws
// std::out_of_range for a member that does not exist when times is above zero.
ZipBuilder &ZipBuilder::repeatEntry(std::size_t index, unsigned times) {
  repeated_ = index;
  repeats_ = times;
  return *this;
}

namespace {

constexpr std::uint32_t InZip64 = 0xFFFFFFFF;
constexpr std::uint16_t DescriptorFlag = 0x0008;

void put64(Bytes &out, std::uint64_t value) {
  put32(out, static_cast<std::uint32_t>(value));
  put32(out, static_cast<std::uint32_t>(value >> 32));
}

} // namespace

// Each member's local header and data go straight to the output while its directory entry is kept
// aside, then the directory and end records follow. Offsets are read from the output's size, so
// prepended bytes are counted in them.
Bytes ZipBuilder::build() const {
  Bytes out = prepended_;
  std::vector<Bytes> entries;
  for (const Member &m : members_) {
    // Raw data wins over the method, and a method other than Deflated has the content copied as it
    // is. The CRC and full length still come from the content, so they need not agree with raw
    // data.
    Bytes data = m.rawData              ? *m.rawData
                 : m.method == Deflated ? deflateRaw(m.content)
                                        : m.content;
    // Must be read before the header is appended, as the directory entry points at the header's
    // first byte.
    std::uint32_t local = static_cast<std::uint32_t>(out.size());
    std::uint32_t crc = crcOf(m.content);
    std::uint32_t size = static_cast<std::uint32_t>(data.size());
    std::uint32_t length = static_cast<std::uint32_t>(m.content.size());
    std::uint16_t flags = static_cast<std::uint16_t>(
        m.flags | (dataDescriptors_ ? DescriptorFlag : 0));
    std::uint16_t version = zip64_ ? 45 : 20;
    // The local header: sizes after the data where a descriptor has them.
    append(out, std::string(
                    m.damagedLocalSignature ? "PK\x03\x05" : "PK\x03\x04", 4));
    put16(out, version);
    put16(out, flags);
    put16(out, m.method);
    put32(out, 0); // time and date
    put32(out, dataDescriptors_ ? 0 : crc);
    // Descriptors win over zip64 here: with both set the fields are zero, while the zip64 extra
    // below still holds the real sizes.
    put32(out, dataDescriptors_ ? 0 : zip64_ ? InZip64 : size);
    put32(out, dataDescriptors_ ? 0 : zip64_ ? InZip64 : length);
    put16(out, static_cast<std::uint32_t>(m.name.size()));
    // The zip64 extra is 4 bytes of header and two 8-byte sizes. Otherwise a 4-byte filler is
    // written that the directory entry lacks, so a reader must take the extra's length from the
    // local header to find the data.
    put16(out, zip64_ ? 20 : 4);
    append(out, m.name);
    if (zip64_) {
      put16(out, 1);
      put16(out, 16);
      // In the zip64 extra the full length comes before the compressed size, the reverse of the
      // fixed fields and the descriptor.
      put64(out, length);
      put64(out, size);
    } else {
      append(out, std::string("\xFE\xCA\x00\x00", 4));
    }
    out.insert(out.end(), data.begin(), data.end());
    if (dataDescriptors_) {
      append(out, std::string("PK\x07\x08", 4));
      put32(out, crc);
      if (zip64_) {
        put64(out, size);
        put64(out, length);
      } else {
        put32(out, size);
        put32(out, length);
      }
    }
    // Its central directory entry.
    Bytes entry;
    // Claimed values reach only the directory entry; the local header keeps the real ones, so the
    // two can disagree.
    std::uint32_t claimedSize = m.claimedCompressedSize.value_or(size);
    std::uint32_t claimedLocal = m.claimedLocalHeader.value_or(local);
    append(
        entry,
        std::string(m.damagedEntrySignature ? "PK\x01\x03" : "PK\x01\x02", 4));
    put16(entry, version); // made by
    put16(entry, version); // needed
    put16(entry, flags);
    put16(entry, m.method);
    put32(entry, 0);
    put32(entry, crc);
    put32(entry, zip64_ ? InZip64 : claimedSize);
    put32(entry, zip64_ ? InZip64 : length);
    // The name itself is written whole whatever length is claimed: with 3 claimed for a 9-byte
    // name, a reader takes the other 6 bytes for what comes next.
    put16(entry, m.claimedNameLength.value_or(
                     static_cast<std::uint16_t>(m.name.size())));
    // 4 bytes of header and three 8-byte values: length, compressed size and local header offset.
    put16(entry, zip64_ ? 28 : 0);
    put16(entry, static_cast<std::uint32_t>(m.entryComment.size()));
    put16(entry, 0); // disk
    put16(entry, 0); // internal attributes
    put32(entry, 0); // external attributes
    put32(entry, zip64_ ? InZip64 : claimedLocal);
    append(entry, m.name);
    if (zip64_) {
      put16(entry, 1);
      put16(entry, 24);
      put64(entry, length);
      put64(entry, claimedSize);
      put64(entry, claimedLocal);
    }
    append(entry, m.entryComment);
    entries.push_back(std::move(entry));
  }
  Bytes directory;
  for (const Bytes &entry : entries)
    directory.insert(directory.end(), entry.begin(), entry.end());
  for (unsigned i = 0; i < repeats_; ++i)
    directory.insert(directory.end(), entries.at(repeated_).begin(),
                     entries.at(repeated_).end());
  // Repeats count as entries: two members and three repeats make 5.
  std::uint64_t count = members_.size() + repeats_;
  std::uint64_t directoryAt = out.size();
  out.insert(out.end(), directory.begin(), directory.end());
  if (zip64_) {
    // Kept for the locator, which must name where this record starts.
    std::uint64_t recordAt = out.size();
    append(out, std::string("PK\x06\x06", 4));
    put64(out, 44); // the record's size after this field
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, directory.size());
    put64(out, directoryAt);
    append(out, std::string("PK\x06\x07", 4));
    put32(out, 0);
    put64(out, recordAt);
    put32(out, 1);
  }
  std::uint16_t claimed =
      claimedEntries_.value_or(static_cast<std::uint16_t>(count));
  append(out, std::string("PK\x05\x06", 4));
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64_ ? 0xFFFF : entriesOnThisDisk_.value_or(claimed));
  put16(out, zip64_ ? 0xFFFF : claimed);
  put32(out, zip64_ ? InZip64 : static_cast<std::uint32_t>(directory.size()));
  put32(out, zip64_ ? InZip64 : static_cast<std::uint32_t>(directoryAt));
  put16(out, static_cast<std::uint32_t>(comment_.size()));
  append(out, comment_);
  // Coming last, this is the first end record that a search backwards from the end of the file
  // meets.
  if (foreignEndRecord_) {
    // Its directory lies at the start of another part.
    append(out, std::string("PK\x05\x06", 4));
    put16(out, 1);
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, 46);
    put32(out, 0x00123456);
    put16(out, 0);
  }
  return out;
}

// The loop runs once more than `blocks` for the last block, so the result is 5 * (blocks + 1)
// bytes, and 0 still gives a valid stream.
Bytes emptyDeflateBlocks(std::size_t blocks) {
  // A stored block: its header bits, then LEN 0 and its complement.
  Bytes out;
  for (std::size_t i = 0; i <= blocks; ++i) {
    out.push_back(i == blocks ? 0x01 : 0x00);
    append(out, std::string("\x00\x00\xFF\xFF", 4));
  }
  return out;
}

namespace {

constexpr std::size_t TarBlock = 512;

// Writes no terminator and leaves the rest of the field as it was, which in a fresh header is
// zeros.
void putField(Bytes &header, std::size_t at, std::size_t width,
              std::string_view text) {
  for (std::size_t i = 0; i < width && i < text.size(); ++i)
    header[at + i] = static_cast<std::uint8_t>(text[i]);
}

// Fills from the last digit back, so 512 in 11 digits is "00000001000". Higher digits that do not
// fit are dropped.
std::string octalOf(std::uint64_t value, std::size_t digits) {
  std::string text(digits, '0');
  for (std::size_t i = digits; i-- > 0; value >>= 3)
    text[i] = static_cast<char>('0' + (value & 7));
  return text;
}

// Rounds the whole archive up to a block, 513 to 1024, while 512 stays. This pads one member's
// data because each header starts on a block boundary.
void pad(Bytes &out) {
  out.resize((out.size() + TarBlock - 1) / TarBlock * TarBlock, 0);
}

Bytes tarHeader(const TarBuilder::Member &m, std::string_view name, char type,
                std::uint64_t size) {
  Bytes h(TarBlock, 0);
  std::string_view field = name;
  std::string_view prefix;
  // "games/disks/a.d64" splits into the prefix "games/disks" and the name "a.d64"; a name without
  // a slash stays whole.
  if (m.prefix && name.rfind('/') != std::string_view::npos) {
    prefix = name.substr(0, name.rfind('/'));
    field = name.substr(name.rfind('/') + 1);
  }
  putField(h, 0, 100, field.substr(0, 100));
  putField(h, 100, 8, "0000644");
  putField(h, 108, 8, "0000000");
  putField(h, 116, 8, "0000000");
  if (m.base256Size && type == m.type) {
    // The top bit marks a binary size, whose eight bytes lie at 128 to 135 with the highest first.
    h[124] = 0x80;
    for (std::size_t i = 0; i < 8; ++i)
      h[135 - i] = static_cast<std::uint8_t>(size >> (8 * i));
  } else if (m.blankPaddedSize) {
    std::string digits;
    // Zero still gets one digit, and 512 becomes seven blanks and "1000". The size must fit in 11
    // octal digits.
    for (std::uint64_t v = size; digits.empty() || v > 0; v >>= 3)
      digits.insert(digits.begin(), static_cast<char>('0' + (v & 7)));
    putField(h, 124, 12, std::string(11 - digits.size(), ' ') + digits);
  } else {
    putField(h, 124, 12, octalOf(size, 11));
  }
  putField(h, 136, 12, octalOf(0, 11));
  h[156] = static_cast<std::uint8_t>(type);
  if (!m.noMagic) {
    putField(h, 257, 6, std::string_view("ustar\0", 6));
    putField(h, 263, 2, "00");
  }
  putField(h, 345, 155, prefix);
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < TarBlock; ++i) {
    // The checksum field counts as eight blanks, since its value is not known yet; every other
    // field must be in place by now. A byte 0xFF adds 255, or -1 in the signed sum.
    std::uint8_t byte = i >= 148 && i < 156 ? ' ' : h[i];
    sum += m.signedChecksum ? static_cast<std::int8_t>(byte) : byte;
  }
  if (m.badChecksum)
    ++sum;
  putField(h, 148, 8, octalOf(static_cast<std::uint64_t>(sum), 6));
  h[154] = 0;
  h[155] = ' ';
  return h;
}

} // namespace

void makeTarHeader(Bytes &file) {
  if (file.size() < TarBlock)
    file.resize(TarBlock, 0);
  // Written before the sum is taken, because the checksum covers it.
  putField(file, 257, 6, std::string_view("ustar\0", 6));
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < TarBlock; ++i)
    sum += i >= 148 && i < 156 ? std::uint64_t{' '} : file[i];
  putField(file, 148, 8, octalOf(sum, 6));
  file[154] = 0;
  file[155] = ' ';
}

TarBuilder &TarBuilder::add(std::string name, Bytes content) {
  Member m;
  m.name = std::move(name);
  m.content = std::move(content);
  return add(std::move(m));
}

TarBuilder &TarBuilder::add(Member member) {
  members_.push_back(std::move(member));
  return *this;
}

Bytes TarBuilder::build() const {
  Bytes out;
  for (const Member &m : members_) {
    if (m.longName != Member::LongName::None) {
      bool gnu = m.longName == Member::LongName::Gnu;
      std::string record = m.name;
      if (gnu) {
        record.push_back('\0');
      } else {
        std::string line = " path=" + m.name + "\n";
        // The record's length counts its own digits, so it is raised until it agrees. For "a.d64"
        // the rest is 12 bytes: 13 fails, as two digits make 14, and 14 fits, giving "14
        // path=a.d64".
        std::size_t length = line.size() + 1;
        while (std::to_string(length).size() + line.size() != length)
          ++length;
        record = std::to_string(length) + line;
      }
      // A default member, so that the damage asked of the real one stays out of the long-name
      // record's header.
      Member plain;
      Bytes h = tarHeader(plain, gnu ? "././@LongLink" : "PaxHeaders/x",
                          gnu ? 'L' : 'x', record.size());
      out.insert(out.end(), h.begin(), h.end());
      append(out, record);
      pad(out);
    }
    // A claimed size goes only into the header; the content follows at its real length.
    Bytes h =
        tarHeader(m, m.name, m.type, m.claimedSize.value_or(m.content.size()));
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), m.content.begin(), m.content.end());
    pad(out);
  }
  out.resize(out.size() + 2 * TarBlock, 0);
  return out;
}

std::vector<NamedFile> filesWithUnreachableOffsets(const Bytes &disk) {
  constexpr std::uint64_t Far = std::uint64_t{1} << 63;
  TarBuilder::Member far;
  far.name = "far.d64";
  far.base256Size = true;
  far.claimedSize = Far;
  Bytes tar = TarBuilder().add("first.d64", disk).add(far).build();
  // The second entry's local header offset, in its zip64 extra field:
  // after the fixed part, the name and the extra's own header, the third
  // value.
  Bytes zip =
      ZipBuilder().zip64().add("first.d64", disk).add("far.d64", disk).build();
  const std::uint8_t entry[] = {'P', 'K', 1, 2};
  auto first =
      std::search(zip.begin(), zip.end(), std::begin(entry), std::end(entry));
  // Starts one past the first match to reach the second directory entry. This relies on the
  // signature not turning up earlier in the packed data.
  auto second =
      std::search(first + 1, zip.end(), std::begin(entry), std::end(entry));
  std::size_t at = static_cast<std::size_t>(second - zip.begin());
  // For "far.d64" the values start 46 + 7 + 4 = 57 bytes into the entry, and the offset, 16
  // further on, at 73.
  std::size_t values =
      at + 46 + (std::size_t{zip[at + 28]} | std::size_t{zip[at + 29]} << 8) +
      4;
  for (std::size_t i = 0; i < 8; ++i)
    zip[values + 16 + i] = static_cast<std::uint8_t>(Far >> (8 * i));
  Bytes located = ZipBuilder().add("first.d64", disk).build();
  Bytes locator = {'P', 'K', 6, 7, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 8; ++i)
    locator.push_back(static_cast<std::uint8_t>(Far >> (8 * i)));
  locator.insert(locator.end(), {1, 0, 0, 0});
  // The end record without a comment is 22 bytes, so the locator lands right before it. The
  // directory lies earlier and its offset stays true.
  located.insert(located.end() - 22, locator.begin(), locator.end());
  return {{"far.tar", tar}, {"far.zip", zip}, {"located.zip", located}};
}

// The values run 0, 1, 3, 5, 7, 9, 11, 13 and on, cut to 8 bits, and the pattern repeats after
// 1792 bytes.
Bytes patternedBytes(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 13 / 7);
  return bytes;
}

} // namespace tvx::test
