// The directory walk over the chain of directory sectors, with the Escape
// check and the pager.
#include "listing/listing.h"

#include "console/console_output.h"
#include "listing/listing_console.h"
#include "listing/pager.h"
#include "support/fakes.h"
#include "support/image_builder.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::D64Builder;
using namespace std::literals;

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
  ListingConsole console(out, scripted, &mouse, mouse);
  ListingPager pager(false, console);
  WalkEnd end = listDirectory(image, first, console, pager);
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
  // 18/1 holds A and links on; 18/4 holds B and links to itself. A link
  // with no position reads as eight empty slots, never as the last sector.
  const std::string A = "1    \"A\"                PRG\r\n";
  const std::string B = "1    \"B\"                PRG\r\n";
  struct Case {
    const char *what;
    SectorLink next;
    unsigned sectors; // directory sectors listed
    std::string text;
  } cases[] = {
      {"track 0 sector 255", {0, 255}, 1, A},
      {"track 0 sector 0", {0, 0}, 1, A},
      {"sector 0 of any track", {18, 0}, 1, A},
      {"sector 255 of a real track: no position", {18, 255}, 2, A},
      {"track 0, sector 1: no position", {0, 1}, 2, A},
      {"sector beyond its track", {18, 19}, 2, A},
      {"track beyond 40", {41, 1}, 2, A},
      {"back to the first sector", {18, 1}, 1, A},
      {"to a sector that links to itself", {18, 4}, 2, A + B},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    D64Builder b;
    b.addFile("A", 0x82, 1);
    b.link({18, 1}, {c.next.track, c.next.sector});
    b.link({18, 4}, {18, 4});
    b.setBytes(D64Builder::offsetOf(18, 4) + 2, "\x82\x11\x00"
                                                "B"sv);
    b.setByte(D64Builder::offsetOf(18, 4) + 2 + 28, 1);
    WalkResult r = walk(b);
    EXPECT_EQ(r.end, WalkEnd::Completed);
    EXPECT_EQ(r.text, c.text);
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
