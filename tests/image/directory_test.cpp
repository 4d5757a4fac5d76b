// Slot decoding.
#include "image/directory.h"

#include "support/decoded.h"

#include <array>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::slotBytes;

// The block count is low + 256 * high: 0x2C and 1 give 44 + 256 = 300. Name bytes without a
// character are dropped and leave no gap, and so are fill bytes, even inside the name.
TEST(DecodeSlot, NameBlocksAndFill) {
  struct Case {
    const char *what;
    std::string_view name; // PETSCII, filled with 0xA0 to 16 bytes
    std::uint8_t low, high;
    std::string_view decoded;
    std::uint16_t blocks;
  } cases[] = {
      {"plain", "HELLO", 0x0D, 0, "HELLO", 13},
      {"sixteen bytes", "ABCDEFGHIJKLMNOP", 0, 1, "ABCDEFGHIJKLMNOP", 256},
      {"fill inside vanishes",
       "AB\xA0"
       "CD",
       0x2C, 1, "ABCD", 300},
      {"untranslatable bytes vanish",
       "A\x1F\x80"
       "B",
       0xFF, 0xFF, "AB", 65535},
      {"graphics", "\x5F\xD3", 1, 0, "\x1B\x03", 1},
      {"all fill", "", 0, 0, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // May start empty here: type 0x82 has a text of its own, PRG, so nothing is carried over.
    std::string_view last;
    auto slot = slotBytes(0x82, c.name, c.low, c.high);
    DirectoryEntry entry = decodeSlot(slot, last);
    EXPECT_EQ(entry.name(), c.decoded);
    EXPECT_EQ(entry.blockCount, c.blocks);
    EXPECT_EQ(entry.typeText, "PRG");
  }
}

// decodeSlot both reads and updates `last`, the type text of the slot before. A type with a row
// replaces it; 0x85 has none, so the slot shows "old" and leaves it in place.
TEST(DecodeSlot, TypeTableEdges) {
  // The ends of each run of rows and the bytes just past them.
  struct Row {
    std::uint8_t type;
    const char *text; // null: no row, the last type text shows
    bool splat;
  } rows[] = {
      {0x80, "DEL", false},   {0x84, "REL", false},   {0x85, nullptr, false},
      {0x7F, nullptr, false}, {0xC0, "DEL<", false},  {0xC4, "REL<", false},
      {0xC5, nullptr, false}, {0xC7, nullptr, false}, {0xC8, "DEL<", false},
      {0xC9, nullptr, false}, {0x01, "*SEQ", true},   {0x04, "*REL", true},
      {0x05, nullptr, false}, {0x3F, nullptr, false}, {0x40, "*DEL<", true},
      {0x44, "*REL<", true},  {0x45, nullptr, false}, {0xFF, nullptr, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(int(row.type));
    std::string_view last = "old";
    auto slot = slotBytes(row.type, "X", 1, 0);
    DirectoryEntry entry = decodeSlot(slot, last);
    EXPECT_FALSE(entry.skip);
    EXPECT_EQ(entry.typeText, row.text ? row.text : "old");
    EXPECT_EQ(entry.splat, row.splat);
    EXPECT_EQ(last, row.text ? row.text : "old");
  }
  std::string_view last = "PRG";
  // A type byte of 0 marks the slot as skipped even though it has a name and a block count, and
  // the text carried along stays as it was.
  auto empty = slotBytes(0x00, "DATA", 5, 0);
  EXPECT_TRUE(decodeSlot(empty, last).skip);
  EXPECT_EQ(last, "PRG");
  // A text carried over is no splat, even one that starts with "*".
  std::string_view splatted = "*PRG";
  auto noRow = slotBytes(0x05, "X", 1, 0);
  DirectoryEntry carried = decodeSlot(noRow, splatted);
  EXPECT_EQ(carried.typeText, "*PRG");
  EXPECT_FALSE(carried.splat);
}

} // namespace
} // namespace tvx
