// gzip and zip writers over zlib.
#include "support/archive_builder.h"

#include "support/little_endian.h"

#include <stdexcept>
#include <zlib.h>

namespace tvx::test {
namespace {

void append(Bytes &out, const std::string &text) {
  out.insert(out.end(), text.begin(), text.end());
}

std::uint32_t crcOf(const Bytes &content) {
  return static_cast<std::uint32_t>(
      crc32(0, content.data(), static_cast<uInt>(content.size())));
}

} // namespace

Bytes deflateRaw(const Bytes &content) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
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

Bytes gzipOf(const Bytes &content, const GzipFields &fields) {
  Bytes out = {0x1F, 0x8B, 8};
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
    put16(out, 6);
    append(out, "AB\x02\x00xy");
  }
  if (fields.name) {
    append(out, "games.d64");
    out.push_back(0);
  }
  if (fields.comment) {
    append(out, "a comment with \x1F\x8B in it");
    out.push_back(0);
  }
  if (fields.headerCrc)
    put16(out, crcOf(out) & 0xFFFF);
  Bytes data = deflateRaw(content);
  out.insert(out.end(), data.begin(), data.end());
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

ZipBuilder &ZipBuilder::claimEntries(std::uint16_t count) {
  claimedEntries_ = count;
  return *this;
}

ZipBuilder &ZipBuilder::comment(std::string text) {
  comment_ = std::move(text);
  return *this;
}

Bytes ZipBuilder::build() const {
  Bytes out;
  Bytes directory;
  for (const Member &m : members_) {
    Bytes data = m.method == Deflated ? deflateRaw(m.content) : m.content;
    std::uint32_t local = static_cast<std::uint32_t>(out.size());
    std::uint32_t crc = crcOf(m.content);
    auto header = [&](Bytes &to, bool central) {
      append(to, central ? std::string("PK\x01\x02", 4)
                         : std::string("PK\x03\x04", 4));
      if (central)
        put16(to, 20); // made by
      put16(to, 20);   // needed
      put16(to, m.flags);
      put16(to, m.method);
      put32(to, 0); // time and date
      put32(to, crc);
      put32(to, central ? m.claimedCompressedSize.value_or(
                              static_cast<std::uint32_t>(data.size()))
                        : static_cast<std::uint32_t>(data.size()));
      put32(to, static_cast<std::uint32_t>(m.content.size()));
      put16(to, static_cast<std::uint32_t>(m.name.size()));
      put16(to, central ? 0 : 4); // the local header has an extra field
      if (central) {
        put16(to, 0); // comment
        put16(to, 0); // disk
        put16(to, 0); // internal attributes
        put32(to, 0); // external attributes
        put32(to, m.claimedLocalHeader.value_or(local));
      }
      append(to, m.name);
      if (!central)
        append(to, std::string("\xFE\xCA\x00\x00", 4));
    };
    header(out, false);
    out.insert(out.end(), data.begin(), data.end());
    header(directory, true);
  }
  std::uint32_t directoryAt = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  append(out, std::string("PK\x05\x06", 4));
  put16(out, 0);
  put16(out, 0);
  std::uint16_t entries =
      claimedEntries_.value_or(static_cast<std::uint16_t>(members_.size()));
  put16(out, entries);
  put16(out, entries);
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryAt);
  put16(out, static_cast<std::uint32_t>(comment_.size()));
  append(out, comment_);
  return out;
}

} // namespace tvx::test
