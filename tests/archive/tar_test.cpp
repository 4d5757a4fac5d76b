// Tar headers and members, read from the source they lie in and from one
// read as it arrives, with every size a header can claim.
#include "archive/tar.h"

#include "support/archive_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tvx {
namespace {

using test::Bytes;
using test::TarBuilder;

/// A source that may only be read forward, as a gzip content is.
class ForwardSource final : public ByteSource {
public:
  explicit ForwardSource(Bytes bytes) : bytes_(std::move(bytes)) {}
  // Each read must start at or after the end of the one before, which at_ holds. Skipping ahead is
  // allowed; going back fails the test but is still served, as EXPECT_GE does not stop the run.
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    EXPECT_GE(offset, at_) << "read behind where it had got to";
    std::size_t got = bytes_.readAt(offset, out);
    at_ = offset + got;
    return got;
  }
  // Leaves at_ alone, so the size may be asked for at any point between reads.
  std::uint64_t size() override { return bytes_.size(); }

private:
  MemorySource bytes_;
  std::uint64_t at_ = 0;
};

/// "NAME SIZE" of each regular file the reader gives.
std::vector<std::string> entriesOf(const Bytes &tar) {
  MemorySource source(tar);
  TarReader reader(source);
  std::vector<std::string> found;
  while (std::optional<TarEntry> entry = reader.next())
    found.push_back(entry->name + " " + std::to_string(entry->size));
  return found;
}

// A plain member whose content is `size` bytes of 'x'. Tests then change single fields to get the
// header form they need.
TarBuilder::Member member(std::string name, std::size_t size) {
  TarBuilder::Member m;
  m.name = std::move(name);
  m.content = Bytes(size, 'x');
  return m;
}

TEST(TarReader, NamesSizesAndTypesAsTheHeadersHoldThem) {
  // At 128 characters the name is too long for a header's 100-byte name field, so it has to travel
  // in a record of its own. The pax name below, at 114, is too long as well.
  const std::string longName = std::string(120, 'f') + "/two.d64";
  TarBuilder::Member gnu = member(longName, 3);
  gnu.longName = TarBuilder::Member::LongName::Gnu;
  TarBuilder::Member pax = member("pax/" + std::string(110, 'p'), 4);
  pax.longName = TarBuilder::Member::LongName::Pax;
  TarBuilder::Member prefixed = member("disks/games/a.d64", 5);
  prefixed.prefix = true;
  TarBuilder::Member base256 = member("big", 6);
  base256.base256Size = true;
  // 700 bytes fill one 512-byte block and part of a second, so the next header is found only if
  // the size is rounded up to 1024.
  TarBuilder::Member blanks = member("blanks", 700);
  blanks.blankPaddedSize = true;
  TarBuilder::Member old = member("old", 8);
  // Old archives mark a regular file with a zero byte instead of '0'; both must be listed.
  old.type = '\0';
  TarBuilder::Member folder = member(std::string(120, 'd') + "/", 0);
  folder.type = '5';
  folder.longName = TarBuilder::Member::LongName::Gnu;
  // Type '2' is a symbolic link: like the folder, it is read past and not listed.
  TarBuilder::Member link = member("link", 0);
  link.type = '2';
  // Each 0xE9 counts as 233 in an unsigned sum and as -23 in a signed one. The two sums differ by
  // 512 here, so the reader has to accept either.
  TarBuilder::Member signedSum = member("\xE9t\xE9", 9);
  signedSum.signedChecksum = true;
  Bytes tar = TarBuilder()
                  .add(gnu)
                  .add(pax)
                  .add(prefixed)
                  .add(base256)
                  .add(blanks)
                  .add(old)
                  .add(folder)
                  .add(member("after.d64", 1)) // the folder's name forgotten
                  .add(link)
                  .add(signedSum)
                  .build();
  // Ten members went in and eight come out, in archive order.
  EXPECT_EQ(entriesOf(tar),
            (std::vector<std::string>{
                longName + " 3", "pax/" + std::string(110, 'p') + " 4",
                "disks/games/a.d64 5", "big 6", "blanks 700", "old 8",
                "after.d64 1", "\xE9t\xE9 9"}));
}

TEST(TarReader, WhatEndsTheArchive) {
  // A wrong checksum ends the walk without an error, and the entries before it stand.
  TarBuilder::Member bad = member("bad", 1);
  bad.badChecksum = true;
  EXPECT_EQ(entriesOf(TarBuilder().add(member("a", 1)).add(bad).build()),
            std::vector<std::string>{"a 1"});
  // Two zero blocks, then what looks like more.
  Bytes ended = TarBuilder().add(member("a", 1)).build();
  Bytes more = TarBuilder().add(member("b", 1)).build();
  ended.insert(ended.end(), more.begin(), more.end());
  EXPECT_EQ(entriesOf(ended), std::vector<std::string>{"a 1"});
  // A header the end of the file cuts reads as zeros after it: its
  // checksum still matches.
  Bytes cut = TarBuilder().add(member("cut", 0)).build();
  // 300 of the header's 512 bytes remain. The name, size and checksum fields all lie within the
  // first 156, and a size of 0 needs no data after them.
  cut.resize(300);
  EXPECT_EQ(entriesOf(cut), std::vector<std::string>{"cut 0"});
  EXPECT_TRUE(isTar(TarBuilder().add(member("a", 0)).build()));
}

TEST(TarReader, OnlyAUstarHeaderWithItsChecksumStartsAnArchive) {
  TarBuilder::Member old = member("a.d64", 0);
  old.noMagic = true;
  EXPECT_FALSE(isTar(TarBuilder().add(old).build()));
  TarBuilder::Member bad = member("a.d64", 0);
  bad.badChecksum = true;
  EXPECT_FALSE(isTar(TarBuilder().add(bad).build()));
  // As signed bytes these two are -1 each and not 255, so the signed sum alone matches; isTar has
  // to try it too.
  TarBuilder::Member signedSum = member("\xFF\xFF", 0);
  signedSum.signedChecksum = true;
  EXPECT_TRUE(isTar(TarBuilder().add(signedSum).build()));
}

/// "NAME LENGTH" of each member the walk gives, read where the members
/// lie or as the bytes arrive; a member may be 1000 bytes long.
std::vector<std::string> membersOf(const Bytes &tar, bool asItArrives) {
  Inflater inflater;
  InflateBudget budget;
  // The limit function ignores its arguments, so every member gets the same 1000 bytes whatever
  // its content.
  ArchiveRun run{
      inflater, budget,
      ContentLimits{16, [](std::span<const std::uint8_t>, std::uint64_t) {
                      return std::size_t{1000};
                    }}};
  std::unique_ptr<ByteSource> source;
  // With ForwardSource underneath, a step back by the walk fails the test even where the members
  // found are right.
  if (asItArrives)
    source = std::make_unique<ForwardSource>(tar);
  else
    source = std::make_unique<MemorySource>(tar);
  TarMembers members(*source, run, asItArrives);
  std::vector<std::string> found;
  while (std::optional<Member> m = members.next()) {
    // Read before the next call to next(), since a forward source cannot return to it. The length
    // reported is what readAt delivered, not what the header claims.
    std::vector<std::uint8_t> bytes(m->bytes->size());
    bytes.resize(m->bytes->readAt(0, bytes));
    found.push_back(m->name + " " + std::to_string(bytes.size()));
  }
  return found;
}

TEST(TarMembers, PastTheirLimitPassedOverAndPastTheEndTheLast) {
  TarBuilder::Member far = member("far", 1);
  far.base256Size = true;
  // An octal size field of eleven digits ends just below 2^33, so a claim this large needs the
  // base-256 form.
  far.claimedSize = std::uint64_t{1} << 63;
  TarBuilder::Member farthest = member("farthest", 1);
  farthest.base256Size = true;
  // This is 2^63 - 1; rounded up to whole blocks it becomes 2^63.
  farthest.claimedSize = ~std::uint64_t{0} >> 1;
  TarBuilder::Member longer = member("longer", 100);
  // The header claims 5000 bytes where the member's content has only 100.
  longer.claimedSize = 5000;
  // The first case sets the limit's edge: 1000 bytes are kept, 1001 are passed over, and the walk
  // still reaches the member behind.
  struct Case {
    const char *what;
    Bytes tar;
    std::vector<std::string> found;
  } cases[] = {
      {"in order, one past its limit passed over",
       TarBuilder()
           .add(member("a", 10))
           .add(member("big", 1001))
           .add(member("b", 1000))
           .build(),
       {"a 10", "b 1000"}},
      {"a size of 2^63 ends the archive",
       TarBuilder().add(member("a", 10)).add(far).add(member("b", 1)).build(),
       {"a 10"}},
      {"and the largest a field holds",
       TarBuilder().add(member("a", 10)).add(farthest).build(),
       {"a 10"}},
      {"data that runs past the end ends it",
       TarBuilder().add(member("a", 10)).add(longer).build(),
       {"a 10"}},
  };
  for (const Case &c : cases) {
    // Both ways of reading must give the same members, so one expected list serves the two.
    for (bool asItArrives : {false, true}) {
      // The trace also covers the check inside ForwardSource, so a backward read names the case it
      // happened in.
      SCOPED_TRACE(std::string(c.what) +
                   (asItArrives ? ", as it arrives" : ""));
      EXPECT_EQ(membersOf(c.tar, asItArrives), c.found);
    }
  }
}

} // namespace
} // namespace tvx
