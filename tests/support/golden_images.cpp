// Images whose listings are kept, checked by hand, in tests/golden/.
#include "support/golden_images.h"

#include "support/archive_builder.h"
#include "support/demo_image.h"
#include "support/g64_builder.h"
#include "support/image_builder.h"
#include "support/tape_builder.h"

#include <fstream>
#include <stdexcept>

namespace tvx::test {
namespace {

Bytes odd() {
  D64Builder b;
  b.diskName("ODD \x5F\xD3\xC0").diskId("\xB0\xBD").dosType("2\xA0");
  b.addFile("SPLAT", 0x02, 300);
  b.addFile("QUOTE\"D", 0xC2, 65535);
  b.addFile("", 0x85, 0); // no row: keeps PRG<
  b.addFile("AB\xA0"
            "CD",
            0x41, 7); // fill inside the name
  b.addFile("ABCDEFGHIJKLMNOP", 0x44, 1);
  b.addFile("ARROW\x5F\x14\x7F", 0xC8, 2);
  b.addFile("GONE", 0x00, 9);  // skipped, though it has data
  b.addFile("WIDE", 0x05, 12); // no row: keeps DEL<
  // A second sector that links back to the first: listed once.
  b.addFile("SECOND", 0x81, 3);
  b.link(D64Builder::directorySector(1), D64Builder::directorySector(0));
  return b.bytes();
}

Bytes full() {
  return D64Builder().diskName("FULL").diskId("FF").addFiles(144).bytes();
}

Bytes truncated() { return D64Builder().truncate(50000).bytes(); }

/// The disk's first directory sector `first` linked on to `onSideTwo`,
/// which holds one file of `blocks` and ends the chain.
template <class Builder>
Bytes directoryOnSideTwo(Builder &b, TrackSector first, TrackSector onSideTwo,
                         std::uint8_t blocks) {
  b.link(first, onSideTwo);
  std::size_t at = Builder::offsetOf(onSideTwo.track, onSideTwo.sector);
  b.link(onSideTwo, {0, 255});
  b.setBytes(at + 2,
             std::string("\x82\x11\x00ON SIDE TWO\xA0\xA0\xA0\xA0\xA0", 19));
  b.setByte(at + 2 + 28, blocks);
  return b.bytes();
}

/// A 1571 disk whose directory goes on onto side two, where a D64 has no
/// such track, with some blocks taken on either side.
Bytes doubleSided() {
  D71Builder b;
  b.diskName("SIDE TWO").diskId("71");
  b.addFile("ON SIDE ONE", 0x82, 40).addFile("ALSO ONE", 0x81, 3);
  b.freeCount(1, 10).freeCount(40, 2);
  return directoryOnSideTwo(b, {18, 1}, {53, 5}, 99);
}

/// A 1581 disk of two directory sectors.
Bytes big() {
  D81Builder b;
  b.diskName("BIG DISK").diskId("81");
  b.addFiles(10).freeCount(1, 30);
  return b.bytes();
}

/// Two disks and a text in an archive, listed one after the other.
Bytes twoDisks() {
  return ZipBuilder()
      .add("Games/Disk 1.d64",
           D64Builder().diskName("DISK ONE").addFiles(22).bytes())
      .add("readme.txt", Bytes(400, 'r'))
      .add("Games/Disk 2.d81",
           D81Builder().diskName("DISK TWO").addFiles(3).bytes())
      .build();
}

/// The demo disk as GCR, its last directory sector gone.
Bytes gcr() {
  return G64Builder(demoImage().bytes()).dropSector(18, 7).build();
}

Bytes packed() { return gzipOf(big(), {true, true, false, false}); }

/// An 8050 disk of two directory sectors; the second links to a sector
/// that track 39 does not have.
Bytes pet() {
  D80Builder b;
  b.diskName("PET DISK").diskId("80");
  b.addFiles(9).addFile("LOCKED", 0xC2, 12).addFile("DATA", 0x81, 300);
  b.freeCount(1, 0).freeCount(77, 3);
  b.link(D80Builder::directorySector(1), {39, 29});
  return b.bytes();
}

/// An 8250 disk whose directory goes on onto side two.
Bytes doublePet() {
  D82Builder b;
  b.diskName("8250 DISK").diskId("82");
  b.addFile("ON SIDE ONE", 0x82, 120).addFile("ALSO ONE", 0x84, 4);
  b.freeCount(2, 7).freeCount(100, 0).freeCount(154, 1);
  return directoryOnSideTwo(b, {39, 1}, {116, 5}, 44);
}

/// A tape as game collections keep them: thirty slots, some free, one end
/// address for every file, the types of old converters.
Bytes tape() {
  TapeFile first{.name = "GIANA SISTERS", .length = 30000, .end = 0xC3C6};
  TapeFile second{
      .name = "KIKSTART", .length = 41000, .fileType = 0x00, .end = 0xC3C6};
  TapeFile third{.name = "HI-SCORES", .length = 500, .fileType = 0x81};
  TapeFile locked{
      .name = "\x5F\xD3 LOCKED \xD3\x5F", .length = 1, .fileType = 0xC2};
  return TapeBuilder()
      .tapeName("GAME COLLECTION \xA0\xA0 1")
      .slotCount(30)
      .usedCount(2)
      .add(first)
      .addFree()
      .add(second)
      .add(third)
      .add(locked)
      .build();
}

} // namespace

const std::vector<Golden> &goldenImages() {
  auto demo = [] { return demoImage().bytes(); };
  static const std::vector<Golden> cases = {
      {"demo", "demo.d64", "demo", demo},
      {"demo-paged", "demo.d64", "demo", demo, true},
      {"odd", "odd.d64", "odd", odd},
      {"full", "full.d64", "full", full},
      {"truncated", "truncated.d64", "truncated", truncated},
      {"d71", "side two.d71", "side two", doubleSided},
      {"d81", "big.d81", "big", big},
      {"zip", "two disks.zip", "two disks", twoDisks, true},
      {"g64", "gcr.g64", "gcr", gcr},
      {"gz", "big.d81.gz", "big.d81.gz", packed},
      {"d80", "pet.d80", "pet", pet},
      {"d82", "8250.d82", "8250", doublePet},
      {"t64", "games.t64", "games", tape, true},
  };
  return cases;
}

std::string goldenPath(const std::string &sourceDir, const Golden &golden) {
  return sourceDir + "/tests/golden/" + golden.name + ".txt";
}

void writeGoldenImage(const Golden &golden, const std::string &folder) {
  std::string path = folder + "/" + golden.file;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  Bytes bytes = golden.build();
  file.write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

} // namespace tvx::test
