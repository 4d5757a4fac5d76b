// T64 tapes: the header, the slots within the count and the file, and each
// file's blocks from its addresses, cut to the bytes the tape holds.
#include "image/image_reader.h"
#include "image/tape.h"

#include "support/tape_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tvx {
namespace {

using test::TapeBuilder;
using test::TapeFile;
using Bytes = std::vector<std::uint8_t>;

// What one pass over a tape gives, kept as plain values so that a test can compare the whole
// listing at once.
struct ReadTape {
  DiskHeader header;
  /// "BLOCKS NAME TYPE" a file, trailing blanks of the name cut; "-" a
  /// free slot.
  std::vector<std::string> slots;
  // Counts the calls of next(), so a last group that is not full counts as well; it stays 0 when
  // the directory has ended before the first call.
  unsigned groups = 0;
};

// Reads a tape to its end and expects two things of it on the way: that its start is recognised as
// a T64, and that no file is a splat.
ReadTape readTape(const Bytes &bytes) {
  // The minimum keeps first() within the span, since a tape shorter than 32 bytes would otherwise
  // break its precondition.
  EXPECT_TRUE(
      isT64(std::span(bytes).first(std::min<std::size_t>(bytes.size(), 32))));
  std::unique_ptr<ImageReader> reader =
      readT64(std::make_unique<MemorySource>(bytes));
  ReadTape tape;
  tape.header = reader->readHeader();
  Directory &directory = reader->directory();
  while (!directory.ended()) {
    ++tape.groups;
    // Held here: the entries live as long as their group.
    const SlotGroup group = directory.next();
    for (const DirectoryEntry &entry : group.entries()) {
      // A free slot still takes its place in the list, so the tests can check slot order and count
      // as well as the files.
      if (entry.skip) {
        tape.slots.push_back("-");
        continue;
      }
      std::string name(entry.name());
      // For a name of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // whole name is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      tape.slots.push_back(std::to_string(entry.blockCount) + " " + name + " " +
                           std::string(entry.typeText));
      EXPECT_FALSE(entry.splat);
    }
  }
  // The slot lines are strings of their own, so they stay valid after the reader is closed and
  // destroyed.
  reader->close();
  return tape;
}

TapeFile file(std::string name, std::size_t length) {
  TapeFile f;
  f.name = std::move(name);
  f.length = length;
  return f;
}

// Changes only the end address, not the length of the data, so a slot can claim more or fewer
// bytes than the tape holds for it.
TapeFile withEnd(TapeFile f, std::uint16_t end) {
  f.end = end;
  return f;
}

// Ten bytes fill one block at most, so each typed file lists as "1" and only its type text varies.
TapeFile typed(std::string name, std::uint8_t fileType) {
  TapeFile f = file(std::move(name), 10);
  f.fileType = fileType;
  return f;
}

/// A slot whose data is not laid into the file: only its fields.
TapeFile elsewhere(std::string name, std::uint32_t offset,
                   std::uint16_t length) {
  TapeFile f = file(std::move(name), 0);
  f.offset = offset;
  // The end is a 16-bit address, so start + length has to stay below 65536 or the cast wraps it;
  // from 0x0801, the 50000 used below gives 52049.
  f.end = static_cast<std::uint16_t>(f.start + length);
  return f;
}

// Pads with zeros, so that offsets made by elsewhere() fall inside the file, or cuts it short. At
// 64 + 32 * 2 + 5 bytes a third slot has only its first five bytes, and is still listed as free.
Bytes resized(Bytes bytes, std::size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

TEST(Tape, TheHeaderIsTheTapesName) {
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 1
  // would become part of \xA0.
  ReadTape tape = readTape(TapeBuilder()
                               .tapeName("GAMES\xA0"
                                         "1")
                               .build());
  // The 0xA0 reads as a blank, and the name is padded to 24 characters: 7 and 17 blanks.
  EXPECT_EQ(tape.header.diskName, "GAMES 1" + std::string(17, ' '));
  EXPECT_FALSE(tape.header.hasId);
  EXPECT_EQ(tape.header.freeBlocks, std::nullopt);
  // The name's bytes past a short file vanish, as zeros do.
  Bytes cut = TapeBuilder().tapeName("LONG NAME").build();
  // The name starts at 0x28, so four bytes of it remain: "LONG". The file then ends before the
  // first slot at 64, which is why no group is read.
  cut.resize(0x28 + 4);
  ReadTape shortOne = readTape(cut);
  EXPECT_EQ(shortOne.header.diskName, "LONG");
  EXPECT_EQ(shortOne.groups, 0u);
}

TEST(Tape, SlotsAndTheirBlocks) {
  // Blocks are the bytes left after all cuts, divided by 254 and rounded up. FIRST claims 0xC3C6 -
  // 0x0801 = 48069 bytes, but the next data starts after 1000, which makes 4 blocks. LOW runs from
  // 2000 to HIGH's 10000, so 8000 bytes make 32; SAME has LOW's offset, and an equal offset cuts
  // neither of them.
  struct Case {
    const char *what;
    Bytes tape;
    std::vector<std::string> slots;
  } cases[] = {
      {"files as long as their addresses say",
       TapeBuilder().addFiles(3).build(),
       {"1 FILE1 PRG", "2 FILE2 PRG", "3 FILE3 PRG"}},
      {"a byte past a block is one block more",
       TapeBuilder().add(file("A", 253)).add(file("B", 0)).build(),
       {"2 A PRG", "0 B PRG"}},
      {"an end address of 0xC3C6 cut to the next file's data and to the end",
       TapeBuilder()
           .add(withEnd(file("FIRST", 1000), 0xC3C6))
           .add(withEnd(file("LAST", 300), 0xC3C6))
           .build(),
       {"4 FIRST PRG", "2 LAST PRG"}},
      {"the next data is the nearest larger offset, not the next slot's",
       resized(TapeBuilder()
                   .add(elsewhere("HIGH", 10000, 50000))
                   .add(elsewhere("LOW", 2000, 50000))
                   .add(elsewhere("SAME", 2000, 5000))
                   .build(),
               20000),
       {"40 HIGH PRG", "32 LOW PRG", "20 SAME PRG"}},
      {"a free slot's offset cuts nothing",
       resized(TapeBuilder()
                   .add(elsewhere("ONE", 1000, 2000))
                   .add([] {
                     // This offset lies inside ONE's data, 100 bytes after its start. If free
                     // slots counted as a next file, ONE would shrink from 8 blocks to 1.
                     TapeFile free = elsewhere("", 1100, 0);
                     free.entryType = 0;
                     return free;
                   }())
                   .build(),
               5000),
       {"8 ONE PRG", "-"}},
      {"an end not above the start is no bytes",
       TapeBuilder()
           .add(withEnd(file("SAME", 10), 0x0801))
           .add(withEnd(file("BELOW", 10), 0x0800))
           .build(),
       {"0 SAME PRG", "0 BELOW PRG"}},
      // Where the next file's data lies past the end, the end cuts first.
      {"the end of the file cuts before a next offset beyond it",
       [] {
         // CLAIMS says 10000 bytes, which would be 40 blocks, but only 3000 follow before the file
         // ends, so 12 are listed. BEYOND starts past that end and gets none.
         Bytes tape = TapeBuilder()
                          .add(withEnd(file("CLAIMS", 3000), 0x0801 + 10000))
                          .add(elsewhere("BEYOND", 100000, 1000))
                          .build();
         return tape;
       }(),
       {"12 CLAIMS PRG", "0 BEYOND PRG"}},
      {"data past the end of the file is none",
       TapeBuilder().add(elsewhere("GONE", 900000, 1000)).build(),
       {"0 GONE PRG"}},
      {"free slots, the used count lying",
       TapeBuilder()
           .usedCount(9)
           .add(file("A", 100))
           .addFree()
           .add(file("B", 100))
           .build(),
       {"1 A PRG", "-", "1 B PRG"}},
      {"a 1541's types, closed and locked; none is a splat",
       TapeBuilder()
           .add(typed("DEL", 0x80))
           .add(typed("SEQ", 0x81))
           .add(typed("USR", 0x83))
           .add(typed("REL", 0x84))
           .add(typed("FIVE", 0x85))
           .add(typed("SEVEN", 0x87))
           .add(typed("LOCKED", 0xC1))
           .add(typed("LOCKED PRG", 0xC2))
           .build(),
       {"1 DEL DEL", "1 SEQ SEQ", "1 USR USR", "1 REL REL", "1 FIVE PRG",
        "1 SEVEN PRG", "1 LOCKED SEQ<", "1 LOCKED PRG PRG<"}},
      {"old converters' type bytes are programs",
       TapeBuilder()
           .add(typed("ZERO", 0x00))
           .add(typed("ONE", 0x01))
           .add(typed("FORTY-FOUR", 0x44))
           .build(),
       {"1 ZERO PRG", "1 ONE PRG", "1 FORTY-FOUR PRG"}},
      {"any entry type but 0 is a file",
       TapeBuilder()
           .add([] {
             // Only the entry type differs from an ordinary file here, so the PRG in the listing
             // comes from the file type, which is left as it was.
             TapeFile snapshot = file("SNAPSHOT", 10);
             snapshot.entryType = 3;
             return snapshot;
           }())
           .build(),
       {"1 SNAPSHOT PRG"}},
      {"a count of 0 counts as one",
       TapeBuilder().slotCount(0).addFiles(3).build(),
       {"1 FILE1 PRG"}},
      {"no slot starts past the end of the file",
       resized(TapeBuilder().slotCount(65535).add(file("A", 0)).build(),
               64 + 32 * 2 + 5),
       {"0 A PRG", "-", "-"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readTape(c.tape).slots, c.slots);
  }
}

TEST(Tape, GroupsOfEightSlotsWithinTheFile) {
  // Five files leave 25 of the 30 slots free, and those count too: groups of 8, 8, 8 and 6 slots.
  ReadTape thirty = readTape(TapeBuilder().slotCount(30).addFiles(5).build());
  EXPECT_EQ(thirty.slots.size(), 30u);
  EXPECT_EQ(thirty.groups, 4u);
  // A count of 65535 in a file of 300 slots reads 300, never more.
  Bytes lying = resized(TapeBuilder().slotCount(65535).addFiles(2).build(),
                        64 + 32 * 300);
  EXPECT_EQ(readTape(lying).slots.size(), 300u);
}

} // namespace
} // namespace tvx
