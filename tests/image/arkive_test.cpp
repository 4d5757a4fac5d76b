// Arkive directories, and how exactly the file's length must fit them.
#include "image/arkive.h"

#include "support/decoded.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::Bytes;
using test::SceneFile;

// Builds small Arkive images from these three files and checks which ones isArkive accepts and
// what the reader lists. The files differ in type and size, and one has the locked flag. The last
// holds just 10 bytes, so its block can be stored short or padded, and both forms must be
// accepted.
const std::vector<SceneFile> Files = {
    {.name = "GAME", .typeByte = 0x82, .length = 3000},
    {.name = "LOCKED", .typeByte = 0xC1, .length = 254},
    {.name = "REL", .typeByte = 0x84, .length = 10},
};

TEST(Arkive, EntriesWithTheirTypesAndBlocks) {
  for (bool padded : {false, true}) {
    SCOPED_TRACE(padded ? "the last file padded" : "the last file short");
    Bytes arkive = test::arkiveOf(Files, padded);
    MemorySource source(arkive);
    ASSERT_TRUE(isArkive(source));
    std::unique_ptr<ImageReader> reader =
        readArkive(std::make_unique<MemorySource>(arkive));
    reader->readHeader();
    // Blocks hold 254 bytes: 3000 bytes fill 11 and leave 206 for a twelfth, while 254 fit exactly
    // one.
    EXPECT_EQ(test::entryLines(*reader),
              (std::vector<std::string>{"12 GAME PRG", "1 LOCKED SEQ<",
                                        "1 REL REL"}));
  }
}

TEST(Arkive, EveryBoundIsNeeded) {
  Bytes good = test::arkiveOf(Files);
  auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // A difference smaller than a block could pass as padding, so a whole block is added to one
  // image and taken from the padded other.
  Bytes longer = good;
  longer.resize(good.size() + 254);
  Bytes shorter = test::arkiveOf(Files, true);
  shorter.erase(shorter.end() - 254, shorter.end());
  // A PRG of one block that begins 01 04 passes looser rules.
  Bytes program(254, 0);
  program[0] = 0x01;
  program[1] = 0x04;
  struct Case {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"no entries", changed(0, 0)},
      {"a type no file has", changed(1, 0x85)},
      {"a scratched file's type", changed(1, 0x00)},
      {"a last block's use of one", changed(2, 1)},
      {"no blocks",
       [&] {
         // The block count takes two bytes, and both must be zero for the entry to have no blocks.
         Bytes b = changed(1 + 27, 0);
         b[1 + 28] = 0;
         return b;
       }()},
      {"longer than its blocks", longer},
      {"shorter than its blocks", shorter},
      {"a program", program},
      {"past 2 MiB",
       [&] {
         Bytes b = good;
         b.resize(2 * 1024 * 1024 + 1);
         return b;
       }()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(c.bytes);
    EXPECT_FALSE(isArkive(source));
  }
}

} // namespace
} // namespace tvx
