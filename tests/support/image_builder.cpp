// D64 image builder for tests.
#include "support/image_builder.h"

#include <fstream>
#include <stdexcept>

namespace tvx::test {
namespace {

constexpr std::size_t Sector = 256;
constexpr std::uint8_t Fill = 0xA0;
constexpr unsigned Tracks = 35;
// The drive lays out directory sectors with an interleave of 3.
constexpr std::uint8_t DirectoryOrder[] = {1,  4,  7,  10, 13, 16, 2,  5,  8,
                                           11, 14, 17, 3,  6,  9,  12, 15, 18};

unsigned sectorsOn(unsigned track) {
  static const unsigned zones[][2] = {{17, 21}, {24, 19}, {30, 18}, {40, 17}};
  for (auto [last, count] : zones)
    if (track <= last)
      return count;
  return 0;
}

std::size_t header(std::size_t offset) {
  return D64Builder::offsetOf(18, 0) + offset;
}

} // namespace

unsigned D64Builder::sectorsOnTrack(unsigned track) { return sectorsOn(track); }

std::size_t D64Builder::offsetOf(unsigned track, unsigned sector) {
  std::size_t sectors = 0;
  for (unsigned t = 1; t < track; ++t)
    sectors += sectorsOn(t);
  return (sectors + sector) * Sector;
}

D64Builder::D64Builder() : bytes_(StandardSize, 0) {
  link({18, 0}, {18, 1});
  setByte(header(2), 'A');
  for (unsigned t = 1; t <= Tracks; ++t) {
    unsigned free = sectorsOn(t) - (t == 18 ? 2 : 0);
    std::size_t entry = header(4 * t);
    setByte(entry, static_cast<std::uint8_t>(free));
    std::uint32_t map = 0;
    for (unsigned s = 0; s < sectorsOn(t); ++s)
      if (!(t == 18 && s < 2))
        map |= 1u << s;
    setByte(entry + 1, map & 0xFF);
    setByte(entry + 2, (map >> 8) & 0xFF);
    setByte(entry + 3, (map >> 16) & 0xFF);
  }
  for (std::size_t o = 144; o <= 170; ++o)
    setByte(header(o), Fill);
  diskName("BLANK");
  diskId("00");
  dosType("2A");
  link({18, 1}, {0, 255});
}

D64Builder &D64Builder::diskName(std::string_view petscii) {
  for (std::size_t i = 0; i < 16; ++i)
    setByte(header(144 + i),
            i < petscii.size() ? static_cast<std::uint8_t>(petscii[i]) : Fill);
  return *this;
}

D64Builder &D64Builder::diskId(std::string_view twoBytes) {
  return setBytes(header(162), twoBytes.substr(0, 2));
}

D64Builder &D64Builder::dosType(std::string_view twoBytes) {
  return setBytes(header(165), twoBytes.substr(0, 2));
}

D64Builder &D64Builder::freeCount(unsigned track, std::uint8_t count) {
  return setByte(header(4 * track), count);
}

TrackSector D64Builder::directorySector(unsigned sectorIndex) {
  if (sectorIndex >= sizeof DirectoryOrder)
    throw std::out_of_range("the directory track is full");
  return {18, DirectoryOrder[sectorIndex]};
}

std::size_t D64Builder::slotOffset(unsigned index) {
  TrackSector where = directorySector(index / 8);
  return offsetOf(where.track, where.sector) + 2 + 32 * (index % 8);
}

D64Builder &D64Builder::addFile(std::string_view petsciiName, std::uint8_t type,
                                std::uint16_t blocks) {
  unsigned index = files_++;
  if (index % 8 == 0 && index > 0) {
    TrackSector previous = directorySector(index / 8 - 1);
    TrackSector next = directorySector(index / 8);
    link(previous, next);
    link(next, {0, 255});
  }
  std::size_t slot = slotOffset(index);
  setByte(slot, type);
  setByte(slot + 1, 17); // first data sector: any plausible place
  setByte(slot + 2, 0);
  for (std::size_t i = 0; i < 16; ++i)
    setByte(slot + 3 + i, i < petsciiName.size()
                              ? static_cast<std::uint8_t>(petsciiName[i])
                              : Fill);
  setByte(slot + 28, static_cast<std::uint8_t>(blocks & 0xFF));
  setByte(slot + 29, static_cast<std::uint8_t>(blocks >> 8));
  return *this;
}

D64Builder &D64Builder::addFiles(unsigned count) {
  for (unsigned i = 1; i <= count; ++i)
    addFile("FILE" + std::to_string(i), 0x82, static_cast<std::uint16_t>(i));
  return *this;
}

D64Builder &D64Builder::link(TrackSector from, TrackSector to) {
  std::size_t at = offsetOf(from.track, from.sector);
  setByte(at, to.track);
  setByte(at + 1, to.sector);
  return *this;
}

D64Builder &D64Builder::setByte(std::size_t offset, std::uint8_t value) {
  // Checked: a test that damages a truncated image must not write past it.
  bytes_.at(offset) = value;
  return *this;
}

D64Builder &D64Builder::setBytes(std::size_t offset, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    setByte(offset + i, static_cast<std::uint8_t>(bytes[i]));
  return *this;
}

D64Builder &D64Builder::truncate(std::size_t size) {
  if (size < bytes_.size())
    bytes_.resize(size);
  return *this;
}

D64Builder &D64Builder::resize(std::size_t size) {
  bytes_.resize(size, 0);
  return *this;
}

void D64Builder::writeTo(const std::string &path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(bytes_.data()),
             static_cast<std::streamsize>(bytes_.size()));
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

} // namespace tvx::test
