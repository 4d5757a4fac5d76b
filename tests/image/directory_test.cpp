// Slot decoding, entry lines and the walk over the directory chain.
#include "image/directory.h"

#include "console/console_output.h"
#include "console/pager.h"
#include "support/fakes.h"
#include "support/image_builder.h"

#include <array>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::D64Builder;
using namespace std::literals;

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

TEST(DecodeSlot, TypeTable) {
  struct Row {
    std::uint8_t type;
    const char *text;
    bool splat;
  } rows[] = {
      {0x80, "DEL", false},   {0x81, "SEQ", false},   {0x82, "PRG", false},
      {0x83, "USR", false},   {0x84, "REL", false},   {0xC0, "DEL<", false},
      {0xC1, "SEQ<", false},  {0xC2, "PRG<", false},  {0xC3, "USR<", false},
      {0xC4, "REL<", false},  {0xC8, "DEL<", false},  {0x01, "*SEQ", true},
      {0x02, "*PRG", true},   {0x03, "*USR", true},   {0x04, "*REL", true},
      {0x40, "*DEL<", true},  {0x41, "*SEQ<", true},  {0x42, "*PRG<", true},
      {0x43, "*USR<", true},  {0x44, "*REL<", true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(int(row.type));
    std::string last = "old";
    auto slot = slotBytes(row.type, "X", 1, 0);
    DirectoryEntry entry = decodeSlot(slot, last);
    EXPECT_FALSE(entry.skip);
    EXPECT_EQ(entry.typeText, row.text);
    EXPECT_EQ(entry.splat, row.splat);
    EXPECT_EQ(last, row.text);
  }
  std::string last = "PRG";
  auto empty = slotBytes(0x00, "DATA", 5, 0);
  EXPECT_TRUE(decodeSlot(empty, last).skip);
  EXPECT_EQ(last, "PRG");
  auto rowless = slotBytes(0xC5, "X", 1, 0);
  DirectoryEntry carried = decodeSlot(rowless, last);
  EXPECT_EQ(carried.typeText, "PRG");
  EXPECT_FALSE(carried.splat);
  EXPECT_EQ(last, "PRG");
}

struct WalkResult {
  std::string text;
  WalkEnd end;
  unsigned lines, slots, checks;
};

WalkResult walk(const D64Builder &builder, SectorLink first = {18, 1},
                std::vector<std::uint8_t> keys = {}) {
  DiskImage image(std::make_unique<MemoryImageSource>(builder.bytes()));
  StringConsoleOutput out;
  test::ScriptedKeys scripted(std::move(keys));
  test::FakeMouse mouse;
  PointerWait pointer(&mouse, mouse);
  ListingPager pager(false, out, pointer);
  WalkEnd end = listDirectory(image, first, scripted, pager, out);
  return {out.text(), end, pager.linesPrinted(), pager.slotsSinceStop(),
          scripted.checks};
}

TEST(ListDirectory, FollowsTheChainAcrossTracks) {
  D64Builder b;
  b.addFile("ONE", 0x82, 1);
  b.link({18, 1}, {17, 3});
  b.link({17, 3}, {19, 2});
  b.link({19, 2}, {0, 255});
  b.setBytes(D64Builder::offsetOf(17, 3) + 2, "\x81\x11\x00TWO"sv);
  b.setBytes(D64Builder::offsetOf(19, 2) + 2, "\x82\x11\x00THREE"sv);
  WalkResult r = walk(b);
  EXPECT_EQ(r.end, WalkEnd::Completed);
  EXPECT_EQ(r.slots, 24u);
  EXPECT_EQ(r.checks, 3u);
  EXPECT_EQ(r.text, "1    \"ONE\"              PRG\r\n"
                    "0    \"TWO\"              SEQ\r\n"
                    "0    \"THREE\"            PRG\r\n");
}

TEST(ListDirectory, WhereTheChainEnds) {
  struct Case {
    const char *what;
    SectorLink next;
    unsigned sectors; // directory sectors listed
  } cases[] = {
      {"track 0 sector 255", {0, 255}, 1},
      {"track 0 sector 0", {0, 0}, 1},
      {"sector 0 of any track", {18, 0}, 1},
      {"track 0, sector 1: no position", {0, 1}, 2},
      {"sector beyond its track", {18, 19}, 2},
      {"track beyond 40", {41, 1}, 2},
      {"back to the first sector", {18, 1}, 1},
      {"to itself via a second sector", {18, 4}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    D64Builder b;
    b.addFile("A", 0x82, 1);
    b.link({18, 1}, {c.next.track, c.next.sector});
    b.link({18, 4}, {18, 4});
    b.setBytes(D64Builder::offsetOf(18, 4) + 2, "\x82\x11\x00" "B"sv);
    WalkResult r = walk(b);
    EXPECT_EQ(r.end, WalkEnd::Completed);
    EXPECT_EQ(r.slots, 8u * c.sectors);
    EXPECT_EQ(r.checks, c.sectors);
  }
}

TEST(ListDirectory, FirstSectorIsListedWhateverTheHeaderSays) {
  D64Builder b;
  b.addFile("A", 0x82, 1);
  // 0/255 has no position: it reads as zeros, eight empty slots.
  WalkResult none = walk(b, {0, 255});
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(none.slots, 8u);
  WalkResult listed = walk(b, {18, 1});
  EXPECT_EQ(listed.lines, 1u);
}

TEST(ListDirectory, SectorBeyondTheEndOfATruncatedImage) {
  D64Builder b;
  b.addFiles(8).link({18, 1}, {20, 5}).truncate(D64Builder::offsetOf(20, 0));
  WalkResult r = walk(b);
  EXPECT_EQ(r.lines, 8u);
  EXPECT_EQ(r.slots, 16u);
  EXPECT_EQ(r.end, WalkEnd::Completed);
}

TEST(ListDirectory, SkippedSlotsPrintNothingButCount) {
  D64Builder b;
  b.addFiles(3);
  b.setBytes(D64Builder::slotOffset(4) + 1, "\x11\x00JUNK"sv);
  b.setByte(D64Builder::slotOffset(4) + 28, 9);
  WalkResult r = walk(b);
  EXPECT_EQ(r.lines, 3u);
  EXPECT_EQ(r.slots, 8u);
}

TEST(ListDirectory, LastTypeTextCarriesAcrossSlotsAndSectors) {
  D64Builder b;
  b.addFiles(8).addFile("X", 0x85, 1);
  b.setByte(D64Builder::slotOffset(7), 0x00);
  WalkResult r = walk(b);
  EXPECT_NE(r.text.find("\"X\"                PRG\r\n"), std::string::npos);
}

TEST(ListDirectory, EscapeEndsBeforeTheNextSector) {
  D64Builder b;
  b.addFiles(12);
  WalkResult atFirst = walk(b, {18, 1}, {27});
  EXPECT_EQ(atFirst.end, WalkEnd::Escaped);
  EXPECT_EQ(atFirst.text, "");
  WalkResult second = walk(b, {18, 1}, {'x', 27});
  EXPECT_EQ(second.end, WalkEnd::Escaped);
  EXPECT_EQ(second.lines, 8u);
}

} // namespace
} // namespace tvx
