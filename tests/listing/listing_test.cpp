// The directory walk over the chain of directory sectors, with the Escape
// check and the pager.
#include "listing/listing.h"

#include "console/console_output.h"
#include "image/directory.h"
#include "listing/listing_console.h"
#include "listing/pager.h"
#include "support/archive_builder.h"
#include "support/demo_image.h"
#include "support/fake_run.h"
#include "support/fakes.h"
#include "support/g64_builder.h"
#include "support/image_builder.h"
#include "support/tape_builder.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::D64Builder;
using namespace std::literals;

// Tests the listing at two depths. The first group calls walk, which runs listDirectory over one
// D64 image with scripted keys and a fake mouse, and returns the text with the counters in a
// WalkResult. The second group calls listFile, which sends a whole file, be it disk, tape or
// archive, through a complete faked run with headers, stops and closing prompt. In both, keys are
// consumed by the Escape checks, so the position of a 27 in the script decides where a listing
// ends.
struct WalkResult {
  std::string text;
  WalkEnd end;
  unsigned lines, slots, checks;
};

WalkResult walk(const D64Builder &builder, SectorLink first = {18, 1},
                std::vector<std::uint8_t> keys = {}) {
  DiskImage image(std::make_unique<MemorySource>(builder.bytes()), D64Layout);
  SectorDirectory directory(image, first);
  StringConsoleOutput out;
  test::ScriptedKeys scripted(std::move(keys));
  test::FakeMouse mouse;
  ListingConsole console(out, scripted, &mouse, mouse);
  // With paging off there is no stop to reset the slot counter, so slotsSinceStop gives the total
  // of the walk.
  ListingPager pager(false, console);
  WalkEnd end = listDirectory(directory, console, pager);
  return {out.text(), end, pager.linesPrinted(), pager.slotsSinceStop(),
          scripted.checks};
}

TEST(ListDirectory, FollowsTheChainAcrossTracks) {
  D64Builder b;
  b.addFile("ONE", 0x82, 1);
  b.link({18, 1}, {17, 3});
  b.link({17, 3}, {19, 2});
  b.link({19, 2}, {0, 255});
  // The sv suffix keeps the zero byte in the middle; as a plain C string the data would end before
  // the name. Offset 2 is the type byte of the sector's first slot, after the two link bytes.
  b.setBytes(D64Builder::offsetOf(17, 3) + 2, "\x81\x11\x00TWO"sv);
  b.setBytes(D64Builder::offsetOf(19, 2) + 2, "\x82\x11\x00THREE"sv);
  WalkResult r = walk(b);
  EXPECT_EQ(r.end, WalkEnd::Completed);
  // Three sectors of 8 slots, empty ones included, with one Escape check ahead of each sector.
  EXPECT_EQ(r.slots, 24u);
  EXPECT_EQ(r.checks, 3u);
  EXPECT_EQ(r.text, "1    \"ONE\"              PRG\r\n"
                    "0    \"TWO\"              SEQ\r\n"
                    "0    \"THREE\"            PRG\r\n");
}

// A link to sector 0, to 0/255 or to the sector it stands in ends the chain. A link with no
// position is followed once: the sector reads as zeros, gives 8 empty slots, and its own link 0/0
// then ends the walk, so 16 slots and 2 checks.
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
    // The literal is split before the B because B is a hex digit and would otherwise be read as
    // part of the \x00 escape.
    b.setBytes(D64Builder::offsetOf(18, 4) + 2, "\x82\x11\x00"
                                                "B"sv);
    // The low byte of the block count lies 28 bytes after the type byte; without it B would be
    // listed with 0 blocks.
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
  // 0/255 ends a chain when found as a link, but as the starting point it is still read, which the
  // 8 slots show.
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(none.slots, 8u);
  WalkResult listed = walk(b, {18, 1});
  EXPECT_EQ(listed.lines, 1u);
}

TEST(ListDirectory, SectorBeyondTheEndOfATruncatedImage) {
  D64Builder b;
  // Eight files fill 18/1, and the cut at 20/0 leaves 20/5 outside the image. That sector then
  // counts as 8 empty slots, 16 in all, and the walk completes.
  b.addFiles(8).link({18, 1}, {20, 5}).truncate(D64Builder::offsetOf(20, 0));
  WalkResult r = walk(b);
  EXPECT_EQ(r.lines, 8u);
  EXPECT_EQ(r.slots, 16u);
  EXPECT_EQ(r.end, WalkEnd::Completed);
}

TEST(ListDirectory, SkippedSlotsPrintNothingButCount) {
  D64Builder b;
  b.addFiles(3);
  // Starts one past the type byte, which stays 0. That alone makes the slot skipped, even with a
  // name and a count of 9 blocks.
  b.setBytes(D64Builder::slotOffset(4) + 1, "\x11\x00JUNK"sv);
  b.setByte(D64Builder::slotOffset(4) + 28, 9);
  WalkResult r = walk(b);
  EXPECT_EQ(r.lines, 3u);
  EXPECT_EQ(r.slots, 8u);
}

TEST(ListDirectory, LastTypeTextCarriesAcrossSlotsAndSectors) {
  D64Builder b;
  b.addFiles(8).addFile("X", 0x85, 1);
  // The eighth file becomes a skipped slot. X, first in the next sector, has no type text of its
  // own and must still get the PRG of the seventh file.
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
  // The 'x' is taken by the check before the first sector and ignored; the 27 meets the check
  // before the second, after 8 of the 12 files.
  WalkResult second = walk(b, {18, 1}, {'x', 27});
  EXPECT_EQ(second.end, WalkEnd::Escaped);
  EXPECT_EQ(second.lines, 8u);
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

using test::Bytes;
using test::ZipBuilder;

test::FakeRun listFile(const Bytes &file, bool paging, std::string_view name,
                       std::vector<std::uint8_t> keys = {}) {
  // No key but Escape ends the run: redirected input's end would.
  keys.resize(std::max<std::size_t>(keys.size(), 64), 'x');
  return test::listWithFakes(std::make_unique<MemorySource>(file), paging, name,
                             std::move(keys));
}

// Relies on addFiles giving file number i the name FILEi and i blocks. For 12: "12" and 3 blanks,
// the quoted name of 8 characters, then 18 - 8 + 1 = 11 blanks, which puts PRG at column 25.
std::string entryLines(unsigned from, unsigned to) {
  std::string lines;
  for (unsigned i = from; i <= to; ++i) {
    std::string count = std::to_string(i);
    std::string name = "\"FILE" + count + "\"";
    lines += count + std::string(5 - count.size(), ' ') + name +
             std::string(18 - name.size() + 1, ' ') + "PRG\r\n";
  }
  return lines;
}

// The text file leaves no trace, not even a stop. With paging the stop falls between the two
// images and not after the last, where the closing prompt follows.
TEST(ListImages, EachImageOfAZipInTurnWithAStopBetween) {
  Bytes zip =
      ZipBuilder()
          .add("one.d64", D64Builder().diskName("ONE").addFiles(2).bytes())
          .add("notes.txt", Bytes(100, 'n'))
          .add("two.d64", D64Builder().diskName("TWO").addFiles(1).bytes())
          .build();
  const std::string one = "Disk image T.ZIP/one.d64\r\n"
                          "0 \"ONE             \" 00 2A \r\n" +
                          entryLines(1, 2) + "664 BLOCKS FREE\r\n\r\n";
  const std::string two = "Disk image T.ZIP/two.d64\r\n"
                          "0 \"TWO             \" 00 2A \r\n" +
                          entryLines(1, 1) + "664 BLOCKS FREE\r\n\r\n";
  const std::string prompt = "Press any mouse button to close\r\n";
  test::FakeRun paged = listFile(zip, true, "T.ZIP");
  EXPECT_EQ(paged.out, one + "-- More --\r\n" + two + prompt);
  test::FakeRun unpaged = listFile(zip, false, "T.ZIP");
  EXPECT_EQ(unpaged.out, one + two + prompt);
  EXPECT_EQ(unpaged.end, WalkEnd::Completed);
}

TEST(ListImages, EveryImageHasAStopCountOfItsOwn) {
  Bytes zip = ZipBuilder()
                  .add("a.d64", D64Builder().addFiles(30).bytes())
                  .add("b.d64", D64Builder().addFiles(30).bytes())
                  .build();
  test::FakeRun r = listFile(zip, true, "T.ZIP");
  // If the second image were missing, find would give npos and substr would throw, so the test
  // fails here instead of comparing the wrong text.
  std::string second = r.out.substr(r.out.find("Disk image T.ZIP/b.d64"));
  // Its first stop after its own 21st line, as if it were listed alone.
  EXPECT_NE(
      second.find(entryLines(21, 21) + "-- More --\r\n" + entryLines(22, 22)),
      std::string::npos);
}

TEST(ListImages, EscapeInTheSecondImageEndsTheRun) {
  Bytes zip = ZipBuilder()
                  .add("a.d64", D64Builder().addFiles(2).bytes())
                  .add("b.d64", D64Builder().addFiles(12).bytes())
                  .build();
  // One check for the first image's one sector, one for the second's
  // first sector, then Escape before its second.
  test::FakeRun r = listFile(zip, false, "T.ZIP", {'x', 'x', 27});
  EXPECT_EQ(r.end, WalkEnd::Escaped);
  EXPECT_EQ(r.status, 0);
  // The output breaks off right after the eighth entry: no free-block line and no closing prompt,
  // yet the status is 0, as Escape is not a failure.
  EXPECT_TRUE(r.out.ends_with(entryLines(1, 8)));
  EXPECT_EQ(r.out.find("Press any"), std::string::npos);
}

// The third file is an empty zip inside gzip, so the search for images has to look through the
// outer packing too. The message is the entire output, with no image-name line ahead of it.
TEST(ListImages, AFileWithoutImagesIsNotFoundWithNothingBefore) {
  for (const Bytes &file :
       {ZipBuilder().build(), ZipBuilder().add("a.txt", Bytes(10, 'a')).build(),
        test::gzipOf(ZipBuilder().build())}) {
    test::FakeRun r = listFile(file, true, "T.ZIP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File not found\r\n");
  }
}

TEST(ListImages, ATapeHasNoIdAndNoFreeBlocks) {
  Bytes tape = test::TapeBuilder().tapeName("MY TAPE").addFiles(2).build();
  test::FakeRun r = listFile(tape, true, "T.T64");
  EXPECT_EQ(r.out, "Disk image T.T64\r\n"
                   "0 \"MY TAPE                 \" \r\n"
                   "1    \"FILE1           \" PRG\r\n"
                   "2    \"FILE2           \" PRG\r\n"
                   "\r\n"
                   "Press any mouse button to close\r\n");
  // Both slots fit in one group, and a group costs one check, as a sector does on a disk.
  EXPECT_EQ(r.checks, 1u);
}

TEST(ListImages, ATapeStopsAndChecksForEscapeAsADiskDoes) {
  // 30 slots: Escape checks before slots 1, 9, 17 and 25.
  Bytes tape = test::TapeBuilder().addFiles(30).build();
  test::FakeRun all = listFile(tape, true, "T.T64");
  EXPECT_EQ(all.checks, 4u);
  // Starts at the first entry: the header line begins with "0 ", so the first line beginning with
  // "1 " is FILE1's.
  const std::string lines = all.out.substr(all.out.find("\r\n1 ") + 2);
  std::string paged;
  // entryLines does not fit here: a tape's names keep their blanks inside the quotes, filled to 16
  // characters.
  for (unsigned i = 1; i <= 30; ++i) {
    std::string count = std::to_string(i);
    std::string name = "FILE" + count;
    paged += count + std::string(5 - count.size(), ' ') + "\"" + name +
             std::string(16 - name.size(), ' ') + "\" PRG\r\n";
    if (i == 21)
      paged += "-- More --\r\n";
  }
  EXPECT_EQ(lines, paged + "\r\nPress any mouse button to close\r\n");
  // The third check comes before slot 17, so FILE16 is the last line out.
  test::FakeRun escaped = listFile(tape, true, "T.T64", {'x', 'x', 27});
  EXPECT_EQ(escaped.end, WalkEnd::Escaped);
  EXPECT_TRUE(escaped.out.ends_with("\"FILE16          \" PRG\r\n"));
}

TEST(ListImages, TheSameDiskListsAlikeWhateverHoldsIt) {
  // The demo disk plain, after an X64 header, packed, zipped and as GCR:
  // the same lines but for the name; the header line and free count too.
  Bytes d64 = test::demoImage().bytes();
  Bytes x64(64, 0);
  x64[0] = 0x43, x64[1] = 0x15, x64[2] = 0x41, x64[3] = 0x64;
  // The disk's bytes follow the 64 header bytes unchanged, so each sector lies 64 bytes further on
  // than in the plain file.
  x64.insert(x64.end(), d64.begin(), d64.end());
  const std::string plain = listFile(d64, true, "DEMO.D64").out;
  // Stops the test if the plain listing failed; otherwise five equal "File not found" outputs
  // could pass for five equal disks.
  ASSERT_NE(plain.find("BLOCKS FREE"), std::string::npos);
  // Cut from the first line end on, which drops the line with the image's name, the one part that
  // may differ.
  const std::string body = plain.substr(plain.find("\r\n"));
  struct Case {
    const char *what;
    Bytes file;
    std::string name;
  } cases[] = {
      {"X64", x64, "DEMO.X64"},
      {"gzip", test::gzipOf(d64), "DEMO.D64.GZ"},
      {"zip", ZipBuilder().add("demo.d64", d64).build(), "DEMO.ZIP/demo.d64"},
      {"G64", test::G64Builder(d64).build(), "DEMO.G64"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The listing itself adds the member's name for a zip, so just "DEMO.ZIP" is passed in. Names
    // without a slash stay whole, as find gives npos.
    std::string shownAs = c.name.substr(0, c.name.find('/'));
    test::FakeRun r = listFile(c.file, true, shownAs);
    EXPECT_EQ(r.out, "Disk image " + c.name + body);
  }
}

} // namespace
} // namespace tvx
