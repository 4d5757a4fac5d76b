// A gzip file's content as a source read as it arrives: forward, its head
// kept, within the run's budget.
#include "archive/gzip.h"

#include "support/archive_builder.h"

#include <gtest/gtest.h>
#include <vector>

namespace tvx {
namespace {

using test::Bytes;

// The buffer shrinks to the count readAt returns, so a short read shows in the result's size and a
// read that gets nothing gives an empty one.
Bytes readFrom(ByteSource &source, std::uint64_t at, std::size_t count) {
  Bytes out(count);
  out.resize(source.readAt(at, out));
  return out;
}

Bytes slice(const Bytes &bytes, std::size_t at, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

TEST(GzipContent, ReadForwardWithItsHeadKept) {
  const Bytes inside = test::patternedBytes(300000);
  MemorySource file(test::gzipOf(inside, {true, true, true, true}));
  Inflater inflater;
  InflateBudget budget;
  GzipContent gz(file, inflater, budget);
  EXPECT_EQ(gz.sizeHint(), inside.size());
  EXPECT_EQ(readFrom(gz, 0, 100), slice(inside, 0, 100));
  // What lies between two reads is passed.
  EXPECT_EQ(readFrom(gz, 200000, 100), slice(inside, 200000, 100));
  // Behind: only the head is there.
  EXPECT_EQ(readFrom(gz, 0, 512), slice(inside, 0, 512));
  // The kept head ends at byte 512, so a read from 500 gets 12 of the 100 bytes asked for.
  EXPECT_EQ(readFrom(gz, 500, 100), slice(inside, 500, 12));
  // Offset 1000 lies past the head and behind the 200100 bytes already passed, so nothing can be
  // given.
  EXPECT_TRUE(readFrom(gz, 1000, 100).empty());
  EXPECT_EQ(readFrom(gz, 299990, 100), slice(inside, 299990, 10));
  EXPECT_EQ(gz.size(), inside.size());
  // The budget is charged once for the 300000 bytes, not again for reads of the kept head.
  EXPECT_EQ(budget.left(), RunInflateLimit - inside.size());
}

TEST(GzipContent, NoMoreThanTheBudgetLeaves) {
  MemorySource file(test::gzipOf(test::patternedBytes(100000)));
  Inflater inflater;
  InflateBudget budget(60000);
  GzipContent gz(file, inflater, budget);
  EXPECT_EQ(gz.size(), 60000u);
  // Having asked for the size costs this read nothing: 60000 - 59000 leaves 1000 of the 5000 bytes
  // wanted.
  EXPECT_EQ(readFrom(gz, 59000, 5000).size(), 1000u);
  EXPECT_EQ(budget.left(), 0u);
}

TEST(GzipContent, AHeaderCutOrOfAnotherMethodHoldsNothing) {
  // The first input stops after six bytes, short of gzip's fixed ten-byte header; the second names
  // method 9 where deflate is 8.
  for (const Bytes &bytes :
       {Bytes{0x1F, 0x8B, 8, 0x08, 'a', 0},
        test::gzipOf(test::patternedBytes(10), {.method = 9})}) {
    MemorySource file(bytes);
    Inflater inflater;
    InflateBudget budget;
    GzipContent gz(file, inflater, budget);
    EXPECT_TRUE(readFrom(gz, 0, 10).empty());
    EXPECT_EQ(gz.size(), 0u);
  }
}

TEST(GzipContent, CutDataEndsWhereItIsCut) {
  Bytes gz = test::gzipOf(test::patternedBytes(200000));
  gz.resize(gz.size() / 2);
  MemorySource file(gz);
  Inflater inflater;
  InflateBudget budget;
  GzipContent content(file, inflater, budget);
  // The limit is far above 200000, so a cut that counted as too long would show in passedOver.
  Content whole = readWhole(content, 1 << 20);
  EXPECT_FALSE(whole.passedOver);
  EXPECT_GT(whole.bytes.size(), 0u);
  EXPECT_LT(whole.bytes.size(), 200000u);
  EXPECT_EQ(content.size(), whole.bytes.size());
}

TEST(ReadWhole, KeptUpToItsLimitAndNoFurther) {
  MemorySource exact(test::patternedBytes(1000));
  EXPECT_EQ(readWhole(exact, 1000).bytes.size(), 1000u);
  MemorySource longer(test::patternedBytes(1001));
  Content passed = readWhole(longer, 1000);
  EXPECT_TRUE(passed.passedOver);
  // The byte that passes the limit is among those returned, so passedOver, not the size, marks
  // content as too long.
  EXPECT_EQ(passed.bytes.size(), 1001u);
}

} // namespace
} // namespace tvx
