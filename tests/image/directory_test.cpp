// Slot decoding, entry lines and the walk over the directory chain.
#include "image/directory.h"


#include <array>
#include <gtest/gtest.h>

namespace tvx {
namespace {


std::array<std::uint8_t, SlotSize> slotBytes(std::uint8_t type,
                                             std::string_view name,
                                             std::uint8_t low,
                                             std::uint8_t high) {
  std::array<std::uint8_t, SlotSize> slot{};
  slot[SlotTypeOffset] = type;
  for (std::size_t i = 0; i < SlotNameLength; ++i)
    slot[SlotNameOffset + i] =
        i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0xA0;
  slot[SlotBlocksLowOffset] = low;
  slot[SlotBlocksHighOffset] = high;
  return slot;
}

std::string lineFor(std::uint8_t type, std::string_view name, std::uint8_t low,
                    std::uint8_t high, std::string last = "") {
  auto slot = slotBytes(type, name, low, high);
  return formatEntryLine(decodeSlot(slot, last));
}

TEST(FormatEntryLine, Columns) {
  struct Case {
    const char *what;
    std::string line;
    std::string expected;
  } cases[] = {
      {"13 blocks", lineFor(0x82, "HELLO", 0x0D, 0),
       "13   \"HELLO\"            PRG"},
      {"0 blocks", lineFor(0x82, "A", 0, 0), "0    \"A\"                PRG"},
      {"256", lineFor(0x81, "A", 0, 1), "256  \"A\"                SEQ"},
      {"300", lineFor(0x81, "A", 0x2C, 1), "300  \"A\"                SEQ"},
      {"65535", lineFor(0x83, "A", 0xFF, 0xFF), "65535\"A\"                USR"},
      {"splat", lineFor(0x01, "FILE", 1, 0), "1    \"FILE\"            *SEQ"},
      {"16 characters", lineFor(0x82, "ABCDEFGHIJKLMNOP", 1, 0),
       "1    \"ABCDEFGHIJKLMNOP\" PRG"},
      {"16 characters, splat", lineFor(0x02, "ABCDEFGHIJKLMNOP", 1, 0),
       "1    \"ABCDEFGHIJKLMNOP\"*PRG"},
      {"quote inside", lineFor(0x82, "A\"B", 1, 0),
       "1    \"A\"B\"              PRG"},
      {"all fill", lineFor(0x82, "", 1, 0), "1    \"\"                 PRG"},
      {"fill inside vanishes", lineFor(0x82, "AB\xA0" "CD", 1, 0),
       "1    \"ABCD\"             PRG"},
      {"glyph below 0x20 is one column", lineFor(0x82, "\x5F" "B", 1, 0),
       "1    \"\x1B" "B\"               PRG"},
      {"no row, nothing before", lineFor(0x85, "A", 1, 0),
       "1    \"A\"                "},
      {"no row carries a splat text unsplatted", lineFor(0x05, "A", 1, 0, "*PRG"),
       "1    \"A\"                *PRG"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.line, c.expected);
  }
  EXPECT_EQ(lineFor(0x01, "FILE", 1, 0).find('*'), 23u); // column 24
  EXPECT_EQ(lineFor(0x01, "FILE", 1, 0).size(), 27u);
}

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
    std::string last = "old";
    auto slot = slotBytes(row.type, "X", 1, 0);
    DirectoryEntry entry = decodeSlot(slot, last);
    EXPECT_FALSE(entry.skip);
    EXPECT_EQ(entry.typeText, row.text ? row.text : "old");
    EXPECT_EQ(entry.splat, row.splat);
    EXPECT_EQ(last, row.text ? row.text : "old");
  }
  std::string last = "PRG";
  auto empty = slotBytes(0x00, "DATA", 5, 0);
  EXPECT_TRUE(decodeSlot(empty, last).skip);
  EXPECT_EQ(last, "PRG");
}

} // namespace
} // namespace tvx
