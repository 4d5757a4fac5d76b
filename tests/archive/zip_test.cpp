// The zip reader on its own: the end records and their zip64 forms, the
// central directory's entries, and the members they lead to.
#include "archive/zip.h"

#include "base/little_endian.h"
#include "support/archive_builder.h"
#include "support/little_endian.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tvx {
namespace {

using test::Bytes;
using test::ZipBuilder;

std::vector<ZipEntry> entriesOf(const Bytes &zip) {
  MemorySource source(zip);
  ZipDirectory directory(source);
  std::vector<ZipEntry> entries;
  while (std::optional<ZipEntry> entry = directory.next())
    entries.push_back(*entry);
  return entries;
}

/// Where the `n`th central directory entry (from 0) starts.
std::size_t centralEntry(const Bytes &zip, std::size_t n) {
  const std::uint8_t signature[] = {'P', 'K', 1, 2};
  auto at = zip.begin();
  for (std::size_t i = 0;; ++i) {
    at = std::search(at, zip.end(), std::begin(signature), std::end(signature));
    if (i == n || at == zip.end())
      return static_cast<std::size_t>(at - zip.begin());
    ++at;
  }
}

/// Where the zip64 extra field's values of that entry start.
std::size_t zip64Values(const Bytes &zip, std::size_t n) {
  std::size_t entry = centralEntry(zip, n);
  std::size_t nameLength = little16(std::span(zip).subspan(entry + 28, 2));
  return entry + 46 + nameLength + 4;
}

TEST(ZipDirectory, Zip64ValuesInTheirOrder) {
  // Deflated, so that the two sizes differ.
  Bytes data = test::patternedBytes(100000);
  Bytes zip = ZipBuilder().zip64().add("a.d64", data).build();
  std::vector<ZipEntry> entries = entriesOf(zip);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, data.size());
  EXPECT_EQ(entries[0].compressedSize, test::deflateRaw(data).size());
  EXPECT_EQ(entries[0].localHeader, 0u);
}

TEST(ZipDirectory, AZip64EndRecordOnlyWithItsSignature) {
  Bytes zip =
      ZipBuilder().zip64().add("a.d64", test::patternedBytes(10)).build();
  ASSERT_EQ(entriesOf(zip).size(), 1u);
  // The locator names it; bytes there without "PK" 06 06 are not one, and
  // the end record's own values lead nowhere.
  const std::uint8_t signature[] = {'P', 'K', 6, 6};
  auto record = std::search(zip.begin(), zip.end(), std::begin(signature),
                            std::end(signature));
  ASSERT_NE(record, zip.end());
  record[3] = 5;
  EXPECT_TRUE(entriesOf(zip).empty());
}

TEST(ZipDirectory, ALocatorPointingPastTheFileIsNotThere) {
  // Before a correct end record: its own count and offset hold.
  Bytes zip = ZipBuilder()
                  .add("a.d64", test::patternedBytes(10))
                  .add("b.d64", test::patternedBytes(20))
                  .build();
  Bytes locator = {'P', 'K', 6, 7, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i)
    locator.push_back(i == 7 ? 0x80 : 0); // 2^63
  locator.insert(locator.end(), {1, 0, 0, 0});
  zip.insert(zip.end() - 22, locator.begin(), locator.end());
  EXPECT_EQ(entriesOf(zip).size(), 2u);
}

std::vector<std::string> membersOf(const Bytes &zip) {
  MemorySource source(zip);
  Inflater inflater;
  InflateBudget budget;
  ArchiveRun run{
      inflater, budget,
      ContentLimits{16, [](std::span<const std::uint8_t>, std::uint64_t) {
                      return std::size_t{1} << 20;
                    }}};
  ZipMembers members(source, run);
  std::vector<std::string> found;
  while (std::optional<Member> m = members.next())
    found.push_back(m->name + " " + std::to_string(m->bytes->size()));
  return found;
}

TEST(ZipMembers, ALocalHeaderPastTheFileIsPassedOver) {
  Bytes zip = ZipBuilder()
                  .zip64()
                  .add("far.d64", test::patternedBytes(10))
                  .add("near.d64", test::patternedBytes(20))
                  .build();
  EXPECT_EQ(membersOf(zip),
            (std::vector<std::string>{"far.d64 10", "near.d64 20"}));
  test::set32(zip, zip64Values(zip, 0) + 16, 0);
  test::set32(zip, zip64Values(zip, 0) + 20, 0x80000000); // 2^63
  EXPECT_EQ(membersOf(zip), std::vector<std::string>{"near.d64 20"});
}

} // namespace
} // namespace tvx
