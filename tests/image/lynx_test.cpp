// Lynx directories as packers write them, and the files that only look
// like one.
#include "image/lynx.h"

#include "support/decoded.h"
#include "support/scene_builder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::Bytes;
using test::LynxOptions;
using test::SceneFile;

std::vector<std::string> entriesOf(const Bytes &lynx) {
  std::unique_ptr<ImageReader> reader =
      readLynx(std::make_unique<MemorySource>(lynx));
  DiskHeader header = reader->readHeader();
  EXPECT_EQ(header.diskName, "");
  EXPECT_FALSE(header.freeBlocks);
  return test::entryLines(*reader);
}

const std::vector<SceneFile> Files = {
    {.name = "GAME", .type = 'P', .length = 3000},
    {.name = "NOTES", .type = 'S', .length = 10},
    {.name = "RECORDS", .type = 'R', .length = 600, .recordSize = 40},
    {.name = "USER", .type = 'U', .length = 254},
    {.name = "GONE", .type = 'D', .length = 1},
};
const std::vector<std::string> Listed = {
    "12 GAME PRG", "1 NOTES SEQ", "3 RECORDS REL", "1 USER USR", "1 GONE DEL"};

/// Where the type line that holds `letter` alone starts, at the CR before
/// it; the end where there is none.
Bytes::iterator typeLineOf(Bytes &lynx, std::uint8_t letter) {
  const std::uint8_t line[] = {0x0D, letter, 0x0D};
  return std::search(lynx.begin(), lynx.end(), std::begin(line),
                     std::end(line));
}

TEST(Lynx, EntriesAsTheCountSaysThem) {
  struct Case {
    const char *what;
    Bytes lynx;
    std::vector<std::string> found;
  } cases[] = {
      {"after its stub", test::lynxOf(Files), Listed},
      {"without a stub", test::lynxOf(Files, {.stub = false}), Listed},
      {"the last line missing", test::lynxOf(Files, {.lastLineMissing = true}),
       Listed},
      {"the signature in any case",
       test::lynxOf(Files, {.signature = "lynx by someone"}), Listed},
      // Real files leave old entries after the last counted one.
      {"fewer counted than written",
       test::lynxOf(Files, {.claimedCount = 2}),
       {"12 GAME PRG", "1 NOTES SEQ"}},
      {"more counted than there are", test::lynxOf(Files, {.claimedCount = 9}),
       Listed},
      {"none", test::lynxOf({}), {}},
      // Names of every length up to the longest, each line's CR in the
      // first or second eight bytes or after them.
      {"names as they are",
       test::lynxOf({{.name = "A", .type = 'P', .length = 1},
                     {.name = "EIGHTCHR", .type = 'P', .length = 1},
                     {.name = "FIFTEEN CHARS..", .type = 'P', .length = 1},
                     {.name = "SIXTEEN CHARS...", .type = 'P', .length = 1},
                     {.name = "SEVENTEEN CHARS..", .type = 'P', .length = 1},
                     {.name = "UNSEEN", .type = 'P', .length = 1}},
                    {.namesAsTheyAre = true, .numbersFirst = true}),
       {"1 A PRG", "1 EIGHTCHR PRG", "1 FIFTEEN CHARS.. PRG",
        "1 SIXTEEN CHARS... PRG"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(c.lynx);
    EXPECT_TRUE(isLynx(source));
    EXPECT_EQ(entriesOf(c.lynx), c.found);
  }
}

// Cut right after the last entry's last line: every line is read within
// the file, the last ones too.
TEST(Lynx, AFileThatEndsWithItsDirectory) {
  Bytes lynx = test::lynxOf(Files);
  auto type = typeLineOf(lynx, 'D');
  ASSERT_NE(type, lynx.end());
  auto lastCr = std::find(type + 3, lynx.end(), 0x0D);
  ASSERT_NE(lastCr, lynx.end());
  lynx.erase(lastCr + 1, lynx.end());
  EXPECT_EQ(entriesOf(lynx), Listed);
}

TEST(Lynx, TheListingEndsAtTheFirstEntryNotWhole) {
  Bytes lynx = test::lynxOf(Files);
  // NOTES' type line made no type.
  auto type = typeLineOf(lynx, 'S');
  ASSERT_NE(type, lynx.end());
  type[1] = 'X';
  EXPECT_EQ(entriesOf(lynx), std::vector<std::string>{"12 GAME PRG"});
}

TEST(Lynx, WhatOnlyLooksLikeOne) {
  auto changed = [](Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  Bytes plain = test::lynxOf(Files, {.stub = false});
  Bytes noSignature = test::lynxOf(Files, {.signature = "LINX"});
  Bytes noStubEnd(1100, 1);
  noStubEnd[0] = 0x01;
  noStubEnd[1] = 0x08;
  struct Case {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"no LYNX in its signature", noSignature},
      {"a stub without its end", noStubEnd},
      {"four digits of size",
       [&] {
         Bytes b = plain;
         b.insert(b.begin() + 1, '0');
         b.insert(b.begin() + 1, '0');
         b.insert(b.begin() + 1, '0');
         return b;
       }()},
      {"no count line",
       changed(
           plain,
           static_cast<std::size_t>(
               std::find(plain.begin(), plain.end(), 0x0D) - plain.begin()) +
               2,
           'x')},
      {"no CR within 80 bytes", Bytes(300, ' ')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(c.bytes);
    EXPECT_FALSE(isLynx(source));
  }
}

} // namespace
} // namespace tvx
