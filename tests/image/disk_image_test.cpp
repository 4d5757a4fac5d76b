// Sector positions and byte reads.
#include "image/disk_image.h"

#include "base/run_failure.h"
#include "support/image_builder.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// An offset is the number of sectors before the one asked for, times 256: 18/0 follows 17 tracks
// of 21, so 357 * 256 = 91392. Tracks are numbered from 1 and sectors from 0, so track 0 has no
// position, nor has the sector whose number equals the track's count, such as 18/19.
TEST(SectorOffset, FollowsTheDriveLayout) {
  struct Case {
    const DiskLayout &layout;
    unsigned track, sector;
    std::optional<std::uint64_t> offset;
  } cases[] = {
      {D64Layout, 18, 0, 91392},
      {D64Layout, 18, 1, 91648},
      {D64Layout, 18, 18, 96000},
      {D64Layout, 19, 0, 96256},
      {D64Layout, 25, 0, 125440},
      {D64Layout, 17, 0, 86016},
      {D64Layout, 26, 0, 130048},
      {D64Layout, 35, 16, 174592},
      {D64Layout, 40, 16, 196352},
      {D64Layout, 1, 0, 0},
      {D64Layout, 1, 20, 5120},
      {D64Layout, 0, 0, std::nullopt},
      {D64Layout, 18, 19, std::nullopt},
      {D64Layout, 41, 0, std::nullopt},
      {D64Layout, 255, 255, std::nullopt},
      {D64Layout, 1, 21, std::nullopt},
      {D64Layout, 31, 17, std::nullopt},
      {D64Layout, 0, 255, std::nullopt},
      // A 1581: 40 sectors on each of 80 tracks, the last one too.
      {D81Layout, 40, 0, 39 * 40 * 256},
      {D81Layout, 80, 0, 79 * 40 * 256},
      {D81Layout, 80, 39, 819200 - 256},
      {D81Layout, 80, 40, std::nullopt},
      {D81Layout, 81, 0, std::nullopt},
      // An 8050: 29, 27, 25 and 23 sectors; the header on track 39.
      {D80Layout, 1, 28, 28 * 256},
      {D80Layout, 39, 0, 38 * 29 * 256},
      {D80Layout, 39, 1, (38 * 29 + 1) * 256},
      {D80Layout, 54, 0, (39 * 29 + 14 * 27) * 256},
      {D80Layout, 77, 22, 533248 - 256},
      {D80Layout, 39, 29, std::nullopt},
      {D80Layout, 54, 25, std::nullopt},
      {D80Layout, 78, 0, std::nullopt},
      // An 8250's second side follows the first, zone for zone.
      {D82Layout, 78, 0, 533248},
      {D82Layout, 116, 28, 533248 + (38 * 29 + 28) * 256},
      {D82Layout, 154, 22, 1066496 - 256},
      {D82Layout, 155, 0, std::nullopt},
      {D82Layout, 117, 27, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.track << "/" << c.sector);
    EXPECT_EQ(c.layout.sectorOffset(c.track, c.sector), c.offset);
  }
}

/// The program's layouts against the builders' own, sector by sector.
template <class Builder> void agreeOnEverySector(const DiskLayout &layout) {
  // Layout and builder are compared offset by offset, so a zone border that differs between them
  // shows up here. ASSERT_EQ leaves this helper at the first mismatch; the calls for the other
  // layouts still run.
  for (unsigned track = 1; track <= layout.highestTrack(); ++track)
    for (unsigned sector = 0; sector < layout.sectorsOnTrack(track); ++sector)
      ASSERT_EQ(layout.sectorOffset(track, sector),
                Builder::offsetOf(track, sector))
          << track << "/" << sector;
  // A track past the end has no sectors and gives 0, not a failure.
  EXPECT_EQ(layout.sectorsOnTrack(layout.highestTrack() + 1), 0u);
}

TEST(SectorOffset, AgreesWithTheTestBuildersOnEverySector) {
  agreeOnEverySector<test::D64Builder>(D64Layout);
  agreeOnEverySector<test::D71Builder>(D71Layout);
  agreeOnEverySector<test::D81Builder>(D81Layout);
  agreeOnEverySector<test::D80Builder>(D80Layout);
  agreeOnEverySector<test::D82Builder>(D82Layout);
  // The loop goes only as far as the layout does, so a layout that ends too early is caught here
  // by the image size, 2083 * 256 = 533248 for a D80.
  EXPECT_EQ(D80Layout.sectorCount() * SectorSize,
            test::D80Builder().bytes().size());
  EXPECT_EQ(D82Layout.sectorCount() * SectorSize,
            test::D82Builder().bytes().size());
}

/// Counts the reads that reach the source.
class CountingSource final : public ByteSource {
public:
  explicit CountingSource(std::vector<std::uint8_t> bytes) : inner_(bytes) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    ++reads;
    return inner_.readAt(offset, out);
  }
  std::uint64_t size() override { return inner_.size(); }
  // Public, so that a test can read it through a reference after the DiskImage has taken over the
  // source.
  unsigned reads = 0;

private:
  MemorySource inner_;
};

DiskImage imageOf(std::vector<std::uint8_t> bytes) {
  return DiskImage(std::make_unique<MemorySource>(std::move(bytes)), D64Layout);
}

// In the sector at 768, index 231 is file byte 999, the last of 1000; from 232 on the bytes are
// zeros. An offset far past the end and an empty file give zeros too, not an error.
TEST(ReadSector, GivesZeroAtAndBeyondTheEnd) {
  std::vector<std::uint8_t> bytes(1000);
  bytes[999] = 0x5A;
  bytes[0] = 0x12;
  DiskImage image = imageOf(bytes);
  EXPECT_EQ(image.readSector(0)[0], 0x12);
  EXPECT_EQ(image.readSector(768)[231], 0x5A);
  EXPECT_EQ(image.readSector(768)[232], 0);
  EXPECT_EQ(image.readSector(1u << 30)[0], 0);
  EXPECT_EQ(image.readSector(768)[231], 0x5A); // after a read elsewhere
  SectorBytes zeros{};
  EXPECT_EQ(imageOf({}).readSector(HeaderSectorOffset), zeros);
}

TEST(ReadSector, CutByTheEndOfTheFileFillsWithZeros) {
  std::vector<std::uint8_t> bytes(HeaderSectorOffset + 10, 0xEE);
  DiskImage image = imageOf(bytes);
  // A whole sector first, so the buffer holds no zeros to start from.
  ASSERT_EQ(image.readSector(0)[SectorSize - 1], 0xEE);
  const SectorBytes &sector = image.readSector(HeaderSectorOffset);
  // The ten file bytes fill indexes 0 to 9. The rest must be cleared, or 0xEE from the sector read
  // before would show through.
  EXPECT_EQ(sector[9], 0xEE);
  EXPECT_EQ(sector[10], 0);
  EXPECT_EQ(sector[255], 0);
}

TEST(ReadSector, OneReadPerSectorInHand) {
  auto source = std::make_unique<CountingSource>(test::D64Builder().bytes());
  // Taken before the move: the unique_ptr changes owner but the object stays where it is, so the
  // reference is good as long as `image` keeps the source.
  CountingSource &counter = *source;
  DiskImage image(std::move(source), D64Layout);
  // Three requests for the same sector cost one read, as the bytes of the last sector are kept.
  for (int i = 0; i < 3; ++i)
    image.readSector(HeaderSectorOffset);
  EXPECT_EQ(counter.reads, 1u);
  image.readSector(D64Layout.sectorOffset(18, 1));
  EXPECT_EQ(counter.reads, 2u);
  // No position: nothing is read at all.
  image.readSector(D64Layout.sectorOffset(18, 19));
  EXPECT_EQ(counter.reads, 2u);
}

// The sector half of the link lies past the end and reads as 0.
TEST(SectorLinkOf, LastByteOfTheFileIsTheTrack) {
  std::vector<std::uint8_t> bytes(HeaderSectorOffset + 1, 0);
  bytes.back() = 0x11;
  DiskImage image = imageOf(bytes);
  EXPECT_EQ(sectorLinkOf(image.readSector(HeaderSectorOffset)),
            (SectorLink{0x11, 0}));
}

/// Reads like a file, but fails once at one offset after scribbling over
/// the buffer, as a read cut short by an error may.
class FailingOnceSource final : public ByteSource {
public:
  FailingOnceSource(std::vector<std::uint8_t> bytes, std::uint64_t failAt)
      : inner_(std::move(bytes)), failAt_(failAt) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    ++reads;
    // Compares with the start of the read, so `failAt` must be the offset of a whole sector as
    // DiskImage asks for it.
    if (offset == failAt_ && !failed_) {
      // Set before the throw, so that the next read at the same offset succeeds.
      failed_ = true;
      // 0x55 differs from the image's 0x11, so a stale buffer would be noticed.
      std::fill(out.begin(), out.end(), 0x55);
      throw RunFailure("injected");
    }
    return inner_.readAt(offset, out);
  }
  std::uint64_t size() override { return inner_.size(); }
  unsigned reads = 0;

private:
  MemorySource inner_;
  std::uint64_t failAt_;
  bool failed_ = false;
};

TEST(ReadSector, AFailedReadLeavesNothingCached) {
  std::vector<std::uint8_t> bytes(2 * SectorSize, 0x11);
  auto source = std::make_unique<FailingOnceSource>(bytes, SectorSize);
  FailingOnceSource &counter = *source;
  DiskImage image(std::move(source), D64Layout);
  ASSERT_EQ(image.readSector(0)[0], 0x11); // sector 0 now in the cache
  EXPECT_THROW(image.readSector(SectorSize), RunFailure);
  // The buffer was scribbled on: sector 0 must be read again, not served.
  EXPECT_EQ(image.readSector(0)[0], 0x11);
  // Sector 0, the failed read, sector 0 again: the failed one counts because the counter goes up
  // before the throw.
  EXPECT_EQ(counter.reads, 3u);
  EXPECT_EQ(image.readSector(SectorSize)[0], 0x11);
}

// Closing twice is allowed. The header sector was read just before, yet asking for it again
// throws, so kept bytes are not served once the file is closed.
TEST(ReadSector, AfterCloseIsAFailureNotACrash) {
  DiskImage image = imageOf(test::D64Builder().bytes());
  image.readSector(HeaderSectorOffset);
  image.close();
  image.close();
  EXPECT_THROW(image.readSector(HeaderSectorOffset), RunFailure);
  // A sector without a position needs no file.
  EXPECT_EQ(image.readSector(std::nullopt)[0], 0);
}

} // namespace
} // namespace tvx
