// Disk image builders for tests.
#include "support/image_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace tvx::test {
namespace {

// Lays out formatted disk images in memory and alters them through setters that turn a track and
// sector, or a place in the header, into a byte offset. Each kind of disk supplies a geometry
// table, which the shared setters read through the static Self::geometry(), so it is usable while
// the base constructor runs. The base constructor zeroes the image, then the derived one writes
// header, BAM and an empty directory. Files are added after that, in the table's directory order.
// Writes go through setByte or setFreeBits, both bounds-checked.
constexpr std::size_t Sector = 256;
constexpr std::uint8_t Fill = 0xA0;
constexpr std::uint8_t Prg = 0x82;

// The 1541 lays out directory sectors with an interleave of 3.
std::vector<TrackSector> track18Directory() {
  std::vector<TrackSector> order;
  // Eighteen sectors of eight slots hold 144 files; one more makes directorySector throw.
  for (int s : {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18})
    order.push_back({18, static_cast<std::uint8_t>(s)});
  return order;
}

/// A bitmap of `count` free sectors, `bytes` long, lowest sector first.
void setFreeBits(std::vector<std::uint8_t> &image, std::size_t at,
                 std::size_t bytes, unsigned from, unsigned count) {
  // Cleared first because the loop below can only set bits. `count` is the end of the range, not
  // its size: from 4 and count 40 leave sectors 0 to 3 taken and 36 free, the first byte being
  // 0xF0.
  for (std::size_t i = 0; i < bytes; ++i)
    image.at(at + i) = 0;
  for (unsigned s = from; s < count; ++s)
    image.at(at + s / 8) |= static_cast<std::uint8_t>(1u << (s % 8));
}

} // namespace

// Zones must be in ascending order, as each starts one track after the last ended. On a D64, track
// 18 lies past 17 and within the zone ending at 24, so it has 19 sectors. Track 0 and tracks past
// the last zone give 0.
unsigned TestGeometry::sectorsOnTrack(unsigned track) const {
  unsigned first = 1;
  for (const Zone &zone : zones) {
    if (track >= first && track <= zone.lastTrack)
      return zone.sectors;
    first = zone.lastTrack + 1;
  }
  return 0;
}

// The sector is not checked against its track: 1/21 on a D64 gives the offset of 2/0. 18/0 comes
// to 17 * 21 * 256 = 91392.
std::size_t TestGeometry::offsetOf(unsigned track, unsigned sector) const {
  std::size_t sectors = 0;
  for (unsigned t = 1; t < track; ++t)
    sectors += sectorsOnTrack(t);
  return (sectors + sector) * Sector;
}

template <class Self> DiskBuilder<Self>::DiskBuilder() {
  bytes_.assign(Self::geometry().imageSize, 0);
}

template <class Self>
std::size_t DiskBuilder<Self>::header(std::size_t offset) const {
  const TestGeometry &g = Self::geometry();
  return g.offsetOf(g.header.track, g.header.sector) + offset;
}

template <class Self>
Self &DiskBuilder<Self>::diskName(std::string_view petscii) {
  // Writes the whole field, so a shorter name leaves nothing of the one before; characters after
  // the sixteenth are dropped.
  for (std::size_t i = 0; i < 16; ++i)
    setByte(header(Self::geometry().nameOffset + i),
            i < petscii.size() ? static_cast<std::uint8_t>(petscii[i]) : Fill);
  return self();
}

template <class Self>
Self &DiskBuilder<Self>::diskId(std::string_view twoBytes) {
  // Nothing pads the field: a single character leaves the second byte as it was.
  return setBytes(header(Self::geometry().idOffset), twoBytes.substr(0, 2));
}

template <class Self>
Self &DiskBuilder<Self>::dosType(std::string_view twoBytes) {
  return setBytes(header(Self::geometry().dosTypeOffset),
                  twoBytes.substr(0, 2));
}

template <class Self>
TrackSector DiskBuilder<Self>::directorySector(unsigned sectorIndex) {
  const std::vector<TrackSector> &order = Self::geometry().directory;
  if (sectorIndex >= order.size())
    throw std::out_of_range("the directory is full");
  return order[sectorIndex];
}

template <class Self>
std::size_t DiskBuilder<Self>::slotOffset(unsigned index) {
  // Slot 9 of a D64 is the second slot of 18/4: 92416 + 2 + 32 = 92450. The eighth slot starts at
  // 226, so its 30 bytes end with the sector.
  TrackSector where = directorySector(index / 8);
  return offsetOf(where.track, where.sector) + 2 + 32 * (index % 8);
}

template <class Self>
Self &DiskBuilder<Self>::addFile(std::string_view petsciiName,
                                 std::uint8_t type, std::uint16_t blocks) {
  // The slot follows from the number of addFile calls, not from the image, so an entry put there
  // with setBytes is overwritten.
  unsigned index = files_++;
  // The constructor already ended the chain at the first sector. The ninth file, index 8, hooks
  // the second sector on and makes it the new end; links set by hand on these two sectors are
  // lost.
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
  // Low byte first: 300 blocks become 0x2C, 0x01.
  setByte(slot + 28, static_cast<std::uint8_t>(blocks & 0xFF));
  setByte(slot + 29, static_cast<std::uint8_t>(blocks >> 8));
  return self();
}

template <class Self> Self &DiskBuilder<Self>::addFiles(unsigned count) {
  // Numbering restarts at 1 on each call, so a second call repeats names and block counts.
  for (unsigned i = 1; i <= count; ++i)
    addFile("FILE" + std::to_string(i), Prg, static_cast<std::uint16_t>(i));
  return self();
}

template <class Self>
Self &DiskBuilder<Self>::link(TrackSector from, TrackSector to) {
  // `to` is stored as given, which lets a test link to a sector the disk does not have.
  std::size_t at = offsetOf(from.track, from.sector);
  setByte(at, to.track);
  setByte(at + 1, to.sector);
  return self();
}

template <class Self>
Self &DiskBuilder<Self>::setByte(std::size_t offset, std::uint8_t value) {
  // Checked: a test that damages a truncated image must not write past it.
  bytes_.at(offset) = value;
  return self();
}

template <class Self>
Self &DiskBuilder<Self>::setBytes(std::size_t offset, std::string_view bytes) {
  // If the range runs past the image, the bytes that fit are written before setByte throws.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    setByte(offset + i, static_cast<std::uint8_t>(bytes[i]));
  return self();
}

template <class Self> Self &DiskBuilder<Self>::truncate(std::size_t size) {
  // A size beyond the image is ignored here; resize is the one that grows it, with zeros.
  if (size < bytes_.size())
    bytes_.resize(size);
  return self();
}

template <class Self> Self &DiskBuilder<Self>::resize(std::size_t size) {
  bytes_.resize(size, 0);
  return self();
}

template <class Self>
void DiskBuilder<Self>::writeTo(const std::string &path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(bytes_.data()),
             static_cast<std::streamsize>(bytes_.size()));
  // A failed open shows here too, since the stream stays failed and the write does nothing.
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

// The member definitions are in this file, so each kind is instantiated here to match the header's
// extern declarations; a new kind needs both.
template class DiskBuilder<D64Builder>;
template class DiskBuilder<D71Builder>;
template class DiskBuilder<D81Builder>;
template class DiskBuilder<D80Builder>;
template class DiskBuilder<D82Builder>;

const TestGeometry &D64Builder::geometry() {
  // Tracks 36-40 are those of 40-track images, whose sectors lie beyond a
  // standard image.
  static const TestGeometry g{{{17, 21}, {24, 19}, {30, 18}, {40, 17}},
                              StandardSize,
                              {18, 0},
                              track18Directory(),
                              144,
                              162,
                              165};
  return g;
}

/// Side one's header sector as a 1541 formats it, tracks 1-35.
template <class Builder> void formatSideOne(Builder &b) {
  // One offset serves D64 and D71, as their zones agree up to track 35.
  constexpr std::size_t Bam = 91392; // 18/0
  b.link({18, 0}, {18, 1});
  b.setByte(Bam + 2, 'A');
  for (unsigned t = 1; t <= 35; ++t) {
    unsigned sectors = Builder::sectorsOnTrack(t);
    // Track 18 has 19 sectors, 0 and 1 taken: the count is 17 and the map 0x7FFFC, stored as FC FF
    // 07.
    unsigned taken = t == 18 ? 2 : 0;
    b.setByte(Bam + 4 * t, static_cast<std::uint8_t>(sectors - taken));
    std::uint32_t map = 0;
    for (unsigned s = taken; s < sectors; ++s)
      map |= 1u << s;
    b.setByte(Bam + 4 * t + 1, map & 0xFF);
    b.setByte(Bam + 4 * t + 2, (map >> 8) & 0xFF);
    b.setByte(Bam + 4 * t + 3, (map >> 16) & 0xFF);
  }
  // The fill must come before the names, which overwrite their own bytes and leave 0xA0 between
  // them. Track 35's entry ends at 143, just before it.
  for (std::size_t o = 144; o <= 170; ++o)
    b.setByte(Bam + o, Fill);
  b.diskName("BLANK").diskId("00").dosType("2A");
  b.link({18, 1}, {0, 255});
}

D64Builder::D64Builder() { formatSideOne(*this); }

// Changes the count and leaves the bitmap alone. `track` is 1 to 35: 4 * 36 is already 144, where
// the name starts.
D64Builder &D64Builder::freeCount(unsigned track, std::uint8_t count) {
  return setByte(header(4 * track), count);
}

D64Builder longestDirectory(std::string_view entry) {
  constexpr std::size_t FortyTrackSize = 196608;
  constexpr unsigned Tracks = 40;
  constexpr unsigned EntriesPerSector = 8;
  constexpr std::size_t EntrySize = 32;
  constexpr std::size_t FirstEntryAt = 2; // after the link
  D64Builder b;
  // Must precede the writes below, since setByte throws for tracks 36-40 in an image of standard
  // size.
  b.resize(FortyTrackSize);
  std::vector<TrackSector> all;
  for (unsigned t = 1; t <= Tracks; ++t)
    for (unsigned s = 0; s < D64Builder::sectorsOnTrack(t); ++s)
      if (!(t == 18 && s == 0))
        all.push_back(
            {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(s)});
  b.link({18, 0}, all.front());
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::size_t at = D64Builder::offsetOf(all[i].track, all[i].sector);
    for (unsigned n = 0; n < EntriesPerSector; ++n)
      b.setBytes(at + FirstEntryAt + EntrySize * n, entry);
    TrackSector next = i + 1 < all.size() ? all[i + 1] : TrackSector{0, 255};
    // The last sector of track 1 would lead to 2/0 and is sent to 2/1. The end mark {0, 255}
    // passes unchanged, its sector not being 0.
    if (next.sector == 0)
      next = {next.track, 1};
    b.link(all[i], next);
  }
  return b;
}

const TestGeometry &D71Builder::geometry() {
  static const TestGeometry g{{{17, 21},
                               {24, 19},
                               {30, 18},
                               {35, 17},
                               {52, 21},
                               {59, 19},
                               {65, 18},
                               {70, 17}},
                              349696,
                              {18, 0},
                              track18Directory(),
                              144,
                              162,
                              165};
  return g;
}

D71Builder::D71Builder() {
  formatSideOne(*this);
  constexpr std::size_t DoubleSidedFlag = 3;
  setByte(header(DoubleSidedFlag), 0x80);
  std::size_t sideTwoBam = offsetOf(53, 0);
  for (unsigned t = 36; t <= 70; ++t) {
    unsigned free = t == 53 ? 0 : sectorsOnTrack(t);
    // Track 36's count lies at 0xDD and track 70's at 0xFF, the last byte of 18/0.
    setByte(header(0xDD + t - 36), static_cast<std::uint8_t>(free));
    // Three bytes a track, without a count; for track 53 `free` is 0, so its bits are all cleared.
    setFreeBits(bytes_, sideTwoBam + 3 * (t - 36), 3, 0, free);
  }
}

D71Builder &D71Builder::freeCount(unsigned track, std::uint8_t count) {
  // Track 40 has its count at 0xDD + 4 = 0xE1.
  return setByte(header(track <= 35 ? 4 * track : 0xDD + track - 36), count);
}

const TestGeometry &D81Builder::geometry() {
  static const TestGeometry g = [] {
    TestGeometry geometry{{{80, 40}}, 819200, {40, 0}, {}, 0x04, 0x16, 0x19};
    // Sectors 3 to 39 make 37 directory sectors, room for 296 files.
    for (std::uint8_t s = 3; s < 40; ++s)
      geometry.directory.push_back({40, s});
    return geometry;
  }();
  return g;
}

D81Builder::D81Builder() {
  link({40, 0}, {40, 3});
  setByte(header(2), 'D');
  for (std::size_t o = 0x04; o <= 0x1C; ++o)
    setByte(header(o), Fill);
  diskName("BLANK").diskId("00").dosType("3D");
  // The two BAM sectors, each for forty tracks.
  for (unsigned half = 0; half < 2; ++half) {
    std::size_t bam = offsetOf(40, 1 + half);
    link({40, static_cast<std::uint8_t>(1 + half)},
         half == 0 ? TrackSector{40, 2} : TrackSector{0, 255});
    // The literal is split because a hex escape takes in every hex digit after it, so \xBB would
    // swallow the zeros. This "00" is a separate copy of the ID that diskId does not change.
    setBytes(bam + 2, "D\xBB"
                      "00\xC0");
    for (unsigned t = 1 + 40 * half; t <= 40 + 40 * half; ++t) {
      // Sectors 40/0 to 40/3 hold the header, the BAM and the first directory sector, so track 40
      // counts 36 free.
      unsigned taken = t == 40 ? 4 : 0;
      std::size_t entry = bam + 0x10 + 6 * (t - 1 - 40 * half);
      setByte(entry, static_cast<std::uint8_t>(40 - taken));
      setFreeBits(bytes_, entry + 1, 5, taken, 40);
    }
  }
  link({40, 3}, {0, 255});
}

D81Builder &D81Builder::freeCount(unsigned track, std::uint8_t count) {
  // Track 41 is the first entry of 40/2, at 0x10 again.
  unsigned half = track > 40 ? 1 : 0;
  return setByte(offsetOf(40, 1 + half) + 0x10 + 6 * (track - 1 - 40 * half),
                 count);
}

namespace {

// The 8050's zones, and the 8250's, whose second side repeats them.
const std::vector<TestGeometry::Zone> PetSide = {
    {39, 29}, {53, 27}, {64, 25}, {77, 23}};

TestGeometry petGeometry(unsigned sides) {
  TestGeometry g{PetSide, 0, {39, 0}, {}, 0x06, 0x18, 0x1B};
  if (sides == 2)
    for (TestGeometry::Zone zone : PetSide)
      g.zones.push_back({zone.lastTrack + 77, zone.sectors});
  // Needs the zones of both sides in place: the offset of the track after the last is the size of
  // the whole disk, 2083 sectors for one side.
  g.imageSize = g.offsetOf(77 * sides + 1, 0);
  // Every third sector of track 39 after the header, round and round.
  for (std::uint8_t first = 1; first <= 3; ++first)
    for (std::uint8_t s = first; s < 29; s = static_cast<std::uint8_t>(s + 3))
      g.directory.push_back({39, s});
  return g;
}

constexpr unsigned PetTracksPerBam = 50;
constexpr std::size_t PetEntriesAt = 6;
constexpr std::size_t PetEntrySize = 5;

/// The BAM sector that counts `track`, and where its entry lies there.
std::size_t petBamEntry(unsigned track, const TestGeometry &g) {
  // Track 51 is the first entry of 38/3. Fifty entries of five bytes after the six at the front
  // fill the sector exactly.
  unsigned bam = (track - 1) / PetTracksPerBam;
  return g.offsetOf(38, 3 * bam) + PetEntriesAt +
         PetEntrySize * ((track - 1) % PetTracksPerBam);
}

/// An empty disk of `tracks` as an 8050 or 8250 formats it.
template <class Builder> void formatPet(Builder &b, unsigned tracks) {
  const TestGeometry &g = Builder::geometry();
  // Rounded up: 77 tracks need 2 BAM sectors, 154 need 4.
  const unsigned bams = (tracks + PetTracksPerBam - 1) / PetTracksPerBam;
  std::size_t header = g.offsetOf(39, 0);
  b.link({39, 0}, {38, 0});
  b.setByte(header + 2, 'C');
  for (std::size_t o = 0x06; o <= 0x1C; ++o)
    b.setByte(header + o, Fill);
  b.diskName("BLANK").diskId("00").dosType("2C");
  for (unsigned n = 0; n < bams; ++n) {
    auto sector = static_cast<std::uint8_t>(3 * n);
    b.link({38, sector},
           n + 1 < bams ? TrackSector{38, static_cast<std::uint8_t>(sector + 3)}
                        : TrackSector{39, 1});
    std::size_t bam = g.offsetOf(38, sector);
    b.setByte(bam + 2, 'C');
    b.setByte(bam + 4, static_cast<std::uint8_t>(1 + PetTracksPerBam * n));
    // One past the last track counted here: 51 and then 78 on an 8050.
    b.setByte(bam + 5, static_cast<std::uint8_t>(
                           std::min(tracks, PetTracksPerBam * (n + 1)) + 1));
  }
  for (unsigned t = 1; t <= tracks; ++t) {
    unsigned sectors = g.sectorsOnTrack(t);
    // The BAM sectors on track 38 are three apart, so the taken sectors are no single run as
    // setFreeBits expects.
    std::vector<bool> taken(sectors, false);
    if (t == 38)
      for (unsigned n = 0; n < bams; ++n)
        taken[3 * n] = true;
    if (t == 39)
      taken[0] = taken[1] = true;
    unsigned free = 0;
    std::size_t entry = petBamEntry(t, g);
    for (unsigned s = 0; s < sectors; ++s) {
      if (taken[s])
        continue;
      ++free;
      // Adds a bit to what is there, relying on the zeroed image of a new builder.
      b.setByte(entry + 1 + s / 8,
                static_cast<std::uint8_t>(b.bytes()[entry + 1 + s / 8] |
                                          1u << (s % 8)));
    }
    b.setByte(entry, static_cast<std::uint8_t>(free));
  }
  b.link({39, 1}, {0, 255});
}

} // namespace

template <unsigned Sides> const TestGeometry &PetBuilder<Sides>::geometry() {
  static const TestGeometry g = petGeometry(Sides);
  return g;
}

template <unsigned Sides> PetBuilder<Sides>::PetBuilder() {
  formatPet(*this, 77 * Sides);
}

template <unsigned Sides>
PetBuilder<Sides> &PetBuilder<Sides>::freeCount(unsigned track,
                                                std::uint8_t count) {
  // The base depends on a template parameter, so setByte is found only through `this`.
  return this->setByte(petBamEntry(track, geometry()), count);
}

// Instantiating DiskBuilder for these kinds does not cover the members PetBuilder defines itself.
template class PetBuilder<1>;
template class PetBuilder<2>;

} // namespace tvx::test
