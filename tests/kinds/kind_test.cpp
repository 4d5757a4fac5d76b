// A file's kind from its content: signatures first, then its length; and
// the table's order, which is the order names are completed in.
#include "kinds/kind.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tvx {
namespace {

/// The kind of a file that starts with `start` and is `length` long.
std::string_view kindOfStart(const std::string &start,
                             std::uint64_t length = 1000) {
  std::vector<std::uint8_t> file(start.begin(), start.end());
  file.resize(std::max<std::size_t>(file.size(), length));
  MemorySource source(std::move(file));
  return kindOf(source).name;
}

TEST(Kind, EachIsReadOneWay) {
  // An image kind opens a directory (or, after a header, is read as its
  // sectors' kind), a container yields members, and gzip unwraps: one way
  // each. A layout goes with the disks' readers, lengths only with kinds
  // of sectors, a read limit with every image kind.
  for (const Kind &kind : Kinds) {
    SCOPED_TRACE(kind.name);
    int ways = (kind.open || kind.headerSize > 0) + (kind.members != nullptr) +
               (kind.unwrap != nullptr);
    EXPECT_EQ(ways, 1);
    bool readsSectors = kind.open == kinds::openSectors;
    EXPECT_EQ(kind.layout != nullptr,
              readsSectors || kind.open == kinds::openWith<readG64>);
    EXPECT_TRUE(kind.lengths.empty() || readsSectors);
    EXPECT_EQ(kind.readLimit > 0, !kind.isContainer());
    EXPECT_TRUE(!kind.walksAsItArrives || kind.members);
    EXPECT_EQ(kind.packs, kind.unwrap != nullptr);
  }
  EXPECT_EQ(DefaultKind.open, kinds::openSectors);
  EXPECT_FALSE(DefaultKind.signature);
}

TEST(Kind, SignaturesDecideTheKind) {
  struct Case {
    std::string start;
    std::string_view kind;
  } cases[] = {
      {"\x1F\x8B\x08", "GZ"},
      {"PK\x03\x04", "ZIP"},
      {"PK\x05\x06", "ZIP"}, // an empty archive
      {"GCR-1541", "G64"},
      {"\x43\x15\x41\x64", "X64"},
      // A tape says so in any case, anywhere in its first 32 bytes.
      {"C64 tape image file", "T64"},
      {"C64S tape file", "T64"},
      {"C64S TAPE FILE", "T64"},
      {"C64 File 1.0 ........ ..... TaPe", "T64"},
      {"C64" + std::string(25, '\0') + "TAPE", "T64"}, // ends at byte 32
      {"C64" + std::string(28, ' ') + "TAPE", "D64"},  // past the 32nd byte
      {"c64 tape image file", "D64"},                  // "C64" as it stands
      {"C64 TAP", "D64"},
      {"TAPE C64", "D64"},
      {"", "D64"},
      {"\x1F", "D64"},
      {"PK", "D64"},
      {"PK\x01\x02", "D64"},
      {"GCR-1571", "D64"},
      {"\x43", "D64"},
      // Before the tape's test, which both would pass.
      {"C64-TAPE-RAW\x01\0\0\0\0\0\0\0", "TAP"},
      {"C64-TAPE-raw\x01\0\0\0\0\0\0\0", "T64"},
      {std::string("C64File\0TAPE", 12), "PC64"},
      {"C64File TAPE", "T64"},
      {std::string("C64File\0", 8), "PC64"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(kindOfStart(c.start), c.kind);
  }
  // The signature wins over the length.
  EXPECT_EQ(kindOfStart("C64 tape", 174848), "T64");
  // A TAP holds its 20-byte header; one cut within it is a T64 by its
  // signature, as before.
  EXPECT_EQ(kindOfStart("C64-TAPE-RAW", 20), "TAP");
  EXPECT_EQ(kindOfStart("C64-TAPE-RAW", 19), "T64");
}

TEST(Kind, LengthsDecideTheKindOfSectors) {
  struct Case {
    std::uint64_t length;
    std::string_view kind;
    bool known; // makes an archive's member an image
  } cases[] = {
      {174848, "D64", true},  {175531, "D64", true},   {196608, "D64", true},
      {197376, "D64", true},  {205312, "D64", true},   {206114, "D64", true},
      {349696, "D71", true},  {351062, "D71", true},   {819200, "D81", true},
      {822400, "D81", true},  {533248, "D80", true},   {535331, "D80", true},
      {1066496, "D82", true}, {1070662, "D82", true},  {0, "D64", false},
      {174847, "D64", false}, {349697, "D64", false},  {819201, "D64", false},
      {533249, "D64", false}, {1070661, "D64", false}, {2097152, "D64", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(kindOfStart({}, c.length), c.kind);
    EXPECT_EQ(kindByLength(c.length) != nullptr, c.known);
  }
}

TEST(Kind, EndingsInTheOrderNamesTryThem) {
  const std::vector<std::string_view> expected = {
      ".D64", ".D71", ".D81", ".G64", ".X64", ".ZIP", ".T64", ".D80",
      ".D82", ".TAP", ".LNX", ".ARK", ".P00", ".S00", ".U00", ".R00"};
  EXPECT_EQ(
      std::vector<std::string_view>(KindEndings.begin(), KindEndings.end()),
      expected);
  const std::vector<std::string_view> packed = {
      ".D64.GZ", ".D71.GZ", ".D81.GZ", ".G64.GZ", ".X64.GZ", ".ZIP.GZ",
      ".T64.GZ", ".D80.GZ", ".D82.GZ", ".TAP.GZ", ".LNX.GZ", ".ARK.GZ",
      ".P00.GZ", ".S00.GZ", ".U00.GZ", ".R00.GZ"};
  EXPECT_EQ(
      std::vector<std::string_view>(PackedEndings.begin(), PackedEndings.end()),
      packed);
  EXPECT_EQ(
      std::vector<std::string_view>(LastEndings.begin(), LastEndings.end()),
      (std::vector<std::string_view>{".TAR", ".TGZ", ".TAR.GZ"}));
  EXPECT_EQ(DefaultKind.name, "D64");
  EXPECT_EQ(PackingEnding, ".GZ");
}

} // namespace
} // namespace tvx
