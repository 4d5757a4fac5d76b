// The images one file holds: the file itself by its kind, a gzip file's
// content, and a zip archive's image members, with every bound they have.
#include "kinds/image_set.h"

#include "base/little_endian.h"
#include "image/directory.h"
#include "image/disk_header.h"
#include "support/archive_builder.h"
#include "support/decoded.h"
#include "support/g64_builder.h"
#include "support/image_builder.h"
#include "support/little_endian.h"
#include "support/scene_builder.h"
#include "support/tap_builder.h"
#include "support/tape_builder.h"

#include <gtest/gtest.h>
#include <string>

namespace tvx {
namespace {

using test::Bytes;
using test::D64Builder;
using test::D71Builder;
using test::D80Builder;
using test::D81Builder;
using test::D82Builder;
using test::ZipBuilder;

/// One image found: "MEMBER KIND NAME", or "KIND NAME" for a file that is
/// the image or a gzip file's content, NAME the disk name as read.
std::vector<std::string> imagesIn(const Bytes &file) {
  ImageSet set(std::make_unique<MemorySource>(file));
  std::vector<std::string> found;
  while (std::optional<ImageSet::Image> image = set.next()) {
    DiskHeader header = image->reader->readHeader();
    std::string name = header.diskName.substr(0, header.diskName.find(' '));
    found.push_back((image->member ? *image->member + " " : "") +
                    std::string(image->kind->name) + " " + name);
  }
  set.close();
  return found;
}

Bytes d64(const char *name) { return D64Builder().diskName(name).bytes(); }

Bytes tape(const char *name) {
  return test::TapeBuilder().tapeName(name).addFiles(2).build();
}

Bytes x64Of(const Bytes &image) {
  Bytes x64(64 + image.size(), 0);
  const std::uint8_t signature[] = {0x43, 0x15, 0x41, 0x64};
  std::copy(std::begin(signature), std::end(signature), x64.begin());
  std::copy(image.begin(), image.end(), x64.begin() + 64);
  return x64;
}

TEST(ImageSet, AFileOfEachKind) {
  struct Case {
    const char *what;
    Bytes file;
    std::vector<std::string> found;
  } cases[] = {
      {"a D64", d64("PLAIN"), {"D64 PLAIN"}},
      {"a D64 of any length", Bytes(1000, 0), {"D64 "}},
      {"a D71", D71Builder().diskName("DOUBLE").bytes(), {"D71 DOUBLE"}},
      {"a D81", D81Builder().diskName("BIG").bytes(), {"D81 BIG"}},
      {"a D81 with error bytes",
       D81Builder().diskName("ERRORS").resize(822400).bytes(),
       {"D81 ERRORS"}},
      {"an X64 of a D71", x64Of(D71Builder().diskName("X").bytes()), {"D71 X"}},
      {"a D80", D80Builder().diskName("PET").bytes(), {"D80 PET"}},
      {"a D82 with error bytes",
       D82Builder().diskName("ERRORS").resize(1070662).bytes(),
       {"D82 ERRORS"}},
      {"an X64 of a D82", x64Of(D82Builder().diskName("X").bytes()), {"D82 X"}},
      {"a tape", tape("TAPE"), {"T64 TAPE"}},
      // A tape after an X64's header is sectors of no known length.
      {"an X64 of a tape", x64Of(tape("T")), {"D64 "}},
      {"a gzip file of a tape", test::gzipOf(tape("PACKED")), {"T64 PACKED"}},
      {"a G64", test::G64Builder(d64("GCR")).build(), {"G64 GCR"}},
      {"a gzip file", test::gzipOf(d64("PACKED")), {"D64 PACKED"}},
      // Its length field passed over, with no name after it.
      {"a gzip file with an extra field alone",
       test::gzipOf(d64("EXTRA"), {.extra = true}),
       {"D64 EXTRA"}},
      {"a gzip file of another method holds nothing",
       test::gzipOf(d64("NINE"), {.method = 9}),
       {"D64 "}},
      {"a gzip file with every header field",
       test::gzipOf(D81Builder().diskName("FIELDS").bytes(),
                    {true, true, true, true}),
       {"D81 FIELDS"}},
      {"a gzip file of a G64",
       test::gzipOf(test::G64Builder(d64("BOTH")).build()),
       {"G64 BOTH"}},
      // Its content is a file of its own, whatever its length.
      {"a gzip file of a short image",
       test::gzipOf(Bytes(300000, 0)),
       {"D64 "}},
      {"a gzip file of a zip",
       test::gzipOf(ZipBuilder().add("a.d64", d64("A")).build()),
       {}},
      {"a gzip file of a gzip file", test::gzipOf(test::gzipOf(d64("A"))), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(imagesIn(c.file), c.found);
  }
}

/// The slots of the one image a file holds: "BLOCKS NAME" each, the
/// name's trailing blanks cut, "-" a free one.
std::vector<std::string> entriesOf(const Bytes &file) {
  ImageSet set(std::make_unique<MemorySource>(file));
  std::optional<ImageSet::Image> image = set.next();
  EXPECT_TRUE(image);
  std::vector<std::string> entries;
  if (!image)
    return entries;
  image->reader->readHeader();
  Directory &directory = image->reader->directory();
  while (!directory.ended()) {
    const SlotGroup group = directory.next();
    for (const DirectoryEntry &entry : group.entries()) {
      std::string name(entry.name());
      name.erase(name.find_last_not_of(' ') + 1);
      entries.push_back(
          entry.skip ? "-" : std::to_string(entry.blockCount) + " " + name);
    }
  }
  return entries;
}

TEST(ImageSet, AFileOfAKindWithASignatureIsReadToItsKindsLimit) {
  // Past its first 2 MiB a tape is taken to end: a file's data there is
  // none, and so are slots there.
  constexpr std::uint32_t Limit = 2 * 1024 * 1024;
  auto at = [](std::string name, std::uint32_t offset) {
    test::TapeFile file;
    file.name = std::move(name);
    file.end = 0x0801 + 1000;
    file.offset = offset;
    return file;
  };
  Bytes edge = test::TapeBuilder()
                   .add(at("AT THE EDGE", Limit - 100))
                   .add(at("PAST IT", Limit + 100))
                   .build();
  edge.resize(3 * 1024 * 1024);
  EXPECT_EQ(entriesOf(edge),
            (std::vector<std::string>{"1 AT THE EDGE", "0 PAST IT"}));
  Bytes many = test::TapeBuilder().slotCount(65535).build();
  many.resize(3 * 1024 * 1024);
  EXPECT_EQ(entriesOf(many).size(), (Limit - 64) / 32);
  // A G64's track whose data lies past them is not there: here the
  // directory's.
  Bytes g64 = test::G64Builder(d64("FAR")).build();
  const std::size_t entry = 12 + 4 * 2 * (18 - 1);
  const std::uint32_t track18 = little32(std::span(g64).subspan(entry, 4));
  const std::size_t length = 2 + little16(std::span(g64).subspan(track18, 2));
  Bytes trackData(g64.begin() + track18,
                  g64.begin() + static_cast<std::ptrdiff_t>(track18 + length));
  for (std::size_t far : {Limit - trackData.size(), std::size_t{Limit}}) {
    SCOPED_TRACE(far);
    Bytes moved = g64;
    moved.resize(far);
    moved.insert(moved.end(), trackData.begin(), trackData.end());
    test::set32(moved, entry, static_cast<std::uint32_t>(far));
    EXPECT_EQ(imagesIn(moved),
              std::vector<std::string>{far < Limit ? "G64 FAR" : "G64 "});
  }
}

TEST(ImageSet, GzipContentBounds) {
  // 2 MiB is kept, one byte more is not; also where the stream's end
  // comes in data of its own, after the whole content.
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored blocks, then the end" : "deflated");
    EXPECT_EQ(
        imagesIn(test::gzipOf(Bytes(ContentLimit, 0), {.storedBlocks = stored}))
            .size(),
        1u);
    EXPECT_EQ(imagesIn(test::gzipOf(Bytes(ContentLimit + 1, 0),
                                    {.storedBlocks = stored}))
                  .size(),
              0u);
  }
  // Cut short or damaged: what came before the damage stays.
  Bytes gz = test::gzipOf(D71Builder().diskName("CUT").bytes());
  Bytes cut(gz.begin(),
            gz.begin() + static_cast<std::ptrdiff_t>(gz.size() / 2));
  std::vector<std::string> found = imagesIn(cut);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "D64 CUT"); // the header came through, not the length
  Bytes damaged = gz;
  for (std::size_t i = gz.size() - 200; i < gz.size() - 8; ++i)
    damaged[i] ^= 0x5A;
  EXPECT_EQ(imagesIn(damaged).size(), 1u);
  // A header cut off leaves an empty content: a D64 of no bytes.
  EXPECT_EQ(imagesIn(Bytes{0x1F, 0x8B, 8, 0x08, 0, 0}),
            std::vector<std::string>{"D64 "});
}

TEST(ImageSet, ZipMembers) {
  auto member = [](std::string name, Bytes content,
                   std::uint16_t method = ZipBuilder::Deflated) {
    ZipBuilder::Member m;
    m.name = std::move(name);
    m.content = std::move(content);
    m.method = method;
    return m;
  };
  Bytes x64Big = x64Of(Bytes(ContentLimit - 64, 0));
  Bytes x64TooBig = x64Of(Bytes(ContentLimit - 63, 0));
  ZipBuilder::Member encrypted = member("locked.d64", d64("LOCKED"));
  encrypted.flags = ZipBuilder::Encrypted;
  ZipBuilder::Member lyingLarge = member("large.d64", d64("LARGE"));
  lyingLarge.claimedCompressedSize = 0xFFFFFFFF;
  ZipBuilder::Member lyingSmall = member("small.d64", d64("SMALL"));
  lyingSmall.claimedCompressedSize = 100;
  ZipBuilder::Member elsewhere = member("moved.d64", d64("MOVED"));
  elsewhere.claimedLocalHeader = 7;
  ZipBuilder::Member noLocalSignature = member("nolocal.d64", d64("NOLOCAL"));
  noLocalSignature.damagedLocalSignature = true;
  ZipBuilder::Member noEntrySignature = member("noentry.d64", d64("NOENTRY"));
  noEntrySignature.damagedEntrySignature = true;
  ZipBuilder::Member commented = member("notes.d64", d64("NOTES"));
  commented.entryComment = "side A, with the manual";
  // Deflated data under another method's number: not to be inflated.
  ZipBuilder::Member otherMethod = member("b.d64", {}, ZipBuilder::Bzip2);
  otherMethod.rawData = test::deflateRaw(d64("B"));
  struct Case {
    const char *what;
    Bytes zip;
    std::vector<std::string> found;
  } cases[] = {
      {"two images in the directory's order",
       ZipBuilder()
           .add("disk2.d81", D81Builder().diskName("TWO").bytes())
           .add("disk1.d64", d64("ONE"))
           .build(),
       {"disk2.d81 D81 TWO", "disk1.d64 D64 ONE"}},
      {"stored",
       ZipBuilder().add("s.d64", d64("S"), ZipBuilder::Stored).build(),
       {"s.d64 D64 S"}},
      {"programs, texts and folders are no images",
       ZipBuilder()
           .add("readme.txt", Bytes(2000, 'x'))
           .add("disks/", {})
           .add("game.prg", Bytes(174848 - 1, 1))
           .add("game.d64", d64("GAME"))
           .build(),
       {"game.d64 D64 GAME"}},
      {"an image of any name",
       ZipBuilder().add("GAME", d64("NONAME")).build(),
       {"GAME D64 NONAME"}},
      {"a tape by its signature, whatever its length or name",
       ZipBuilder()
           .add("game.prg", tape("GAME"))
           .add("8050.d80", D80Builder().diskName("PET").bytes())
           .add("8250", D82Builder().diskName("BIG").bytes())
           .build(),
       {"game.prg T64 GAME", "8050.d80 D80 PET", "8250 D82 BIG"}},
      {"G64 and X64 by their signatures",
       ZipBuilder()
           .add("a.g64", test::G64Builder(d64("G")).build())
           .add("b.x64", x64Of(D81Builder().diskName("X").bytes()))
           .build(),
       {"a.g64 G64 G", "b.x64 D81 X"}},
      {"nested containers are passed over",
       ZipBuilder()
           .add("inner.zip", ZipBuilder().add("a.d64", d64("A")).build())
           .add("inner.d64.gz", test::gzipOf(d64("B")))
           .build(),
       {}},
      {"an encrypted member is passed over",
       ZipBuilder().add(encrypted).add("open.d64", d64("OPEN")).build(),
       {"open.d64 D64 OPEN"}},
      {"another method is passed over",
       ZipBuilder().add(otherMethod).build(),
       {}},
      // Not the first: a file is a zip by how it starts.
      {"a local header without its signature is passed over",
       ZipBuilder()
           .add("a.d64", d64("A"))
           .add(noLocalSignature)
           .add("next.d64", d64("NEXT"))
           .build(),
       {"a.d64 D64 A", "next.d64 D64 NEXT"}},
      {"a central entry without its signature ends the directory",
       ZipBuilder().add("a.d64", d64("A")).add(noEntrySignature).build(),
       {"a.d64 D64 A"}},
      {"an entry's comment is passed over",
       ZipBuilder().add(commented).add("next.d64", d64("NEXT")).build(),
       {"notes.d64 D64 NOTES", "next.d64 D64 NEXT"}},
      // A split archive's last part counts its own entries apart.
      {"the count of them all, not those on this disk",
       ZipBuilder()
           .add("a.d64", d64("A"))
           .add("b.d64", d64("B"))
           .entriesOnThisDisk(1)
           .build(),
       {"a.d64 D64 A", "b.d64 D64 B"}},
      {"2 MiB is kept, one byte more is not",
       ZipBuilder().add("big.x64", x64Big).add("bigger.x64", x64TooBig).build(),
       {"big.x64 D64 "}},
      {"a compressed size past the file's end is cut there",
       ZipBuilder().add(lyingLarge).build(),
       {"large.d64 D64 LARGE"}},
      {"a compressed size too small cuts the content",
       ZipBuilder().add(lyingSmall).add("next.d64", d64("NEXT")).build(),
       {"next.d64 D64 NEXT"}},
      {"a local header that is not there",
       ZipBuilder().add(elsewhere).add("next.d64", d64("NEXT")).build(),
       {"next.d64 D64 NEXT"}},
      {"more entries claimed than there are",
       ZipBuilder().add("a.d64", d64("A")).claimEntries(50).build(),
       {"a.d64 D64 A"}},
      {"fewer entries claimed than there are",
       ZipBuilder()
           .add("a.d64", d64("A"))
           .add("b.d64", d64("B"))
           .claimEntries(1)
           .build(),
       {"a.d64 D64 A"}},
      {"the longest comment after the end record",
       ZipBuilder()
           .add("a.d64", d64("A"))
           .comment(std::string(65535, 'c'))
           .build(),
       {"a.d64 D64 A"}},
      {"an empty archive", ZipBuilder().build(), {}},
      {"no end record", Bytes{'P', 'K', 3, 4, 0, 0}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(imagesIn(c.zip), c.found);
  }
}

TEST(ImageSet, OneRunInflatesSixteenMebibytesAtMost) {
  // Large members that are no images spend the run's budget, each as far
  // as an image could be long; once it is spent, the walk ends.
  auto zipWith = [](unsigned largeMembers) {
    ZipBuilder zip;
    for (unsigned i = 0; i < largeMembers; ++i)
      zip.add("data" + std::to_string(i) + ".bin", Bytes(ContentLimit, 0));
    return zip.add("late.d64", d64("LATE")).build();
  };
  constexpr std::size_t Spent = LongestImageLength + 1;
  static_assert(15 * Spent + 174848 <= RunInflateLimit &&
                16 * Spent > RunInflateLimit);
  EXPECT_EQ(imagesIn(zipWith(15)),
            std::vector<std::string>{"late.d64 D64 LATE"});
  EXPECT_EQ(imagesIn(zipWith(16)), std::vector<std::string>{});
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

using test::Bytes;
using test::D64Builder;
using test::D81Builder;
using test::TarBuilder;
using test::ZipBuilder;

std::vector<std::string> namesIn(const Bytes &file) {
  ImageSet set(std::make_unique<MemorySource>(file));
  std::vector<std::string> found;
  while (std::optional<ImageSet::Image> image = set.next())
    found.push_back(image->member.value_or("-"));
  return found;
}

Bytes disk(const char *name) {
  return D64Builder().diskName(name).addFiles(3).bytes();
}

/// What is left of a member that no directory names: a local header's
/// signature and bytes that are no header.
Bytes junkMember() {
  Bytes junk(5000, 0xEE);
  const std::uint8_t signature[] = {'P', 'K', 3, 4};
  std::copy(std::begin(signature), std::end(signature), junk.begin());
  return junk;
}

TEST(ImageSet, ZipsAsArchiversWriteThem) {
  auto two = [] {
    return ZipBuilder()
        .add("a.d64", disk("A"))
        .add("b.d81", D81Builder().bytes());
  };
  // Another archive's end record inside the comment, pointing nowhere.
  std::string fakeEnd("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2E\0\0\0\x10\0\0\0\0\0",
                      22);
  ZipBuilder::Member cutName;
  cutName.name = "c.d64";
  cutName.content = disk("C");
  cutName.claimedNameLength = 0xFFFF;
  struct Case {
    const char *what;
    Bytes zip;
    std::vector<std::string> found;
  } cases[] = {
      {"zip64 records and extra fields",
       two().zip64().build(),
       {"a.d64", "b.d81"}},
      {"data descriptors", two().dataDescriptors().build(), {"a.d64", "b.d81"}},
      {"zip64 and descriptors, as from a stream",
       two().zip64().dataDescriptors().build(),
       {"a.d64", "b.d81"}},
      // A file is a zip by how it starts: these bytes start as one does,
      // and the central directory, not the start, says where members are.
      {"bytes before it, its offsets counting them",
       two().prepend(junkMember()).build(),
       {"a.d64", "b.d81"}},
      {"an end record in the comment",
       two().comment(fakeEnd).build(),
       {"a.d64", "b.d81"}},
      {"another part's end record after it",
       two().foreignEndRecord().build(),
       {"a.d64", "b.d81"}},
      {"a name the file's end cuts ends the directory",
       ZipBuilder().add("a.d64", disk("A")).add(cutName).build(),
       {"a.d64"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(namesIn(c.zip), c.found);
  }
}

TEST(ImageSet, BrokenZip64RecordsAreNotThere) {
  Bytes zip = ZipBuilder().add("a.d64", disk("A")).zip64().build();
  // The locator's offset of the zip64 end record, made to lead out of the
  // file: the 32-bit fields that read 0xFFFFFFFF then lead nowhere.
  std::size_t locator = zip.size() - 22 - 20;
  Bytes away = zip;
  away[locator + 8 + 7] = 0x7F;
  EXPECT_EQ(namesIn(away), std::vector<std::string>{});
  // A zip64 extra field too short for the offset it stands for.
  Bytes shortExtra = zip;
  std::size_t entry = 0;
  for (std::size_t i = 0; i + 4 < zip.size(); ++i)
    if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 &&
        zip[i + 3] == 2)
      entry = i;
  shortExtra[entry + 46 + 5 + 2] = 16; // the field's length: two values
  EXPECT_EQ(namesIn(shortExtra), std::vector<std::string>{});
}

TEST(ImageSet, ArchivesThatPointManyEntriesAtOneDataAreReadOnce) {
  // 65535 entries of one stored disk: as many disks as the file's length
  // allows, each read in full once.
  Bytes stored = ZipBuilder()
                     .add("d.d64", disk("D"), ZipBuilder::Stored)
                     .repeatEntry(0, 65534)
                     .build();
  std::size_t fits = stored.size() / 174848;
  EXPECT_EQ(namesIn(stored).size(), fits);
  EXPECT_LT(fits, 30u);
  // 65535 entries of one megabyte of empty deflate blocks: read a few
  // times over, then nothing more.
  ZipBuilder::Member empty;
  empty.name = "nothing.d64";
  empty.rawData = test::emptyDeflateBlocks(1024 * 1024 / 5);
  Bytes bomb = ZipBuilder().add(empty).repeatEntry(0, 65534).build();
  EXPECT_EQ(namesIn(bomb), std::vector<std::string>{});
}

TEST(ImageSet, OnlyInflatedBytesCountAndOnlyAsFarAsAnImageCanBe) {
  // Twenty-one stored D81s are more than the run may inflate: all listed.
  ZipBuilder stored;
  for (int i = 0; i < 21; ++i)
    stored.add("disk" + std::to_string(i) + ".d81", D81Builder().bytes(),
               ZipBuilder::Stored);
  EXPECT_EQ(namesIn(stored.build()).size(), 21u);
  // Eight 3 MiB manuals cost no more than an image could be long each.
  ZipBuilder manuals;
  for (int i = 0; i < 8; ++i)
    manuals.add("manual" + std::to_string(i) + ".pdf",
                Bytes(3 * 1024 * 1024, static_cast<std::uint8_t>('m' + i)));
  manuals.add("game.d64", disk("GAME"));
  EXPECT_EQ(namesIn(manuals.build()), std::vector<std::string>{"game.d64"});
  // The longest image length is one, a byte more is not; a G64 may be
  // longer by its signature.
  Bytes longest(LongestImageLength, 0);
  Bytes longer(LongestImageLength + 1, 0);
  Bytes gcr = test::G64Builder(disk("G")).build();
  gcr.resize(1500000, 0);
  EXPECT_EQ(namesIn(ZipBuilder()
                        .add("longest", longest)
                        .add("longer", longer)
                        .add("big.g64", gcr)
                        .build()),
            (std::vector<std::string>{"longest", "big.g64"}));
}

TEST(ImageSet, TarArchives) {
  auto member = [](std::string name, Bytes content) {
    TarBuilder::Member m;
    m.name = std::move(name);
    m.content = std::move(content);
    return m;
  };
  TarBuilder::Member gnu = member(std::string(150, 'g') + ".d64", disk("G"));
  gnu.longName = TarBuilder::Member::LongName::Gnu;
  TarBuilder::Member pax = member("pax/" + std::string(120, 'p'), disk("P"));
  pax.longName = TarBuilder::Member::LongName::Pax;
  TarBuilder::Member prefixed =
      member("disks/" + std::string(98, 'u'), disk("U"));
  prefixed.prefix = true;
  TarBuilder::Member huge = member("huge.d64", disk("H"));
  huge.base256Size = true;
  TarBuilder::Member signedSum = member("\xE9t\xE9.d64", disk("E"));
  signedSum.signedChecksum = true;
  TarBuilder::Member broken = member("broken.d64", disk("B"));
  broken.badChecksum = true;
  TarBuilder::Member folder = member("disks/", {});
  folder.type = '5';
  TarBuilder::Member lying = member("lying.d64", disk("L"));
  lying.claimedSize = 0x7FFFFFFFFFull;
  struct Case {
    const char *what;
    Bytes tar;
    std::vector<std::string> found;
  } cases[] = {
      {"disks among other files",
       TarBuilder()
           .add(folder)
           .add("readme.txt", Bytes(700, 'r'))
           .add("a.d64", disk("A"))
           .add("b.t64", test::TapeBuilder().addFiles(2).build())
           .build(),
       {"a.d64", "b.t64"}},
      {"long names of every kind",
       TarBuilder().add(gnu).add(pax).add(prefixed).build(),
       {gnu.name, pax.name, prefixed.name}},
      {"a base-256 size", TarBuilder().add(huge).build(), {"huge.d64"}},
      {"a signed checksum",
       TarBuilder().add(signedSum).build(),
       {signedSum.name}},
      {"a checksum that does not match ends the archive",
       TarBuilder()
           .add("a.d64", disk("A"))
           .add(broken)
           .add("c.d64", disk("C"))
           .build(),
       {"a.d64"}},
      {"a size past the end of the file", TarBuilder().add(lying).build(), {}},
      // Bytes past the end read as zeros: a tar still, and no made-up disk.
      {"a tar cut in its first header",
       [&] {
         Bytes cut = TarBuilder().add("a.d64", disk("A")).build();
         cut.resize(300);
         return cut;
       }(),
       {}},
      {"archives inside are passed over",
       TarBuilder()
           .add("in.zip", ZipBuilder().add("x.d64", disk("X")).build())
           .add("in.tar", TarBuilder().add("y.d64", disk("Y")).build())
           .add("z.d64", disk("Z"))
           .build(),
       {"z.d64"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(namesIn(c.tar), c.found);
    // The same in a gzip file, walked as it is inflated.
    EXPECT_EQ(namesIn(test::gzipOf(c.tar)), c.found);
  }
}

TEST(ImageSet, TarsInGzipAndZip) {
  Bytes tar = TarBuilder()
                  .add("one.d81", D81Builder().bytes())
                  .add("two.d81", D81Builder().bytes())
                  .add("three.d81", D81Builder().bytes())
                  .build();
  // Past 2 MiB, as a gzip file's content may be when it is a tar.
  ASSERT_GT(tar.size(), ContentLimit);
  EXPECT_EQ(namesIn(test::gzipOf(tar)),
            (std::vector<std::string>{"one.d81", "two.d81", "three.d81"}));
  EXPECT_EQ(namesIn(ZipBuilder().add("disks.tar", tar).build()),
            std::vector<std::string>{});
  // A gzip file of something else stops at 2 MiB.
  EXPECT_EQ(namesIn(test::gzipOf(Bytes(ContentLimit + 1, 0))),
            std::vector<std::string>{});
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

/// Each image of a file opened as `name`: its member's name (or "-"), its
/// kind and its entries.
std::vector<std::string> listedIn(const Bytes &file, std::string name = "F") {
  ImageSet set(std::make_unique<MemorySource>(file), std::move(name));
  std::vector<std::string> found;
  while (std::optional<ImageSet::Image> image = set.next()) {
    image->reader->readHeader();
    std::string line = image->member.value_or("-") + " " +
                       std::string(image->kind->name) + ":";
    for (const std::string &entry : test::entryLines(*image->reader))
      line += " " + entry + ";";
    found.push_back(line);
  }
  return found;
}

test::TapFile tapProgram(std::string name, std::size_t length) {
  test::TapFile file;
  file.name = std::move(name);
  file.data.assign(length, 0x60);
  return file;
}

TEST(ImageSet, TapesAsRecordedAndTheScenesArchivesInEveryContainer) {
  const Bytes tap =
      test::TapBuilder().file(tapProgram("GAME            ", 1000)).build();
  const std::string tapEntries = " 4 GAME PRG;";
  const Bytes lynx = test::lynxOf({{.name = "ONE", .length = 600}});
  const Bytes arkive = test::arkiveOf({{.name = "TWO", .length = 300}});
  const Bytes pc64 = test::pc64Of("THREE", 100);
  struct Case {
    const char *what;
    Bytes file;
    std::string name;
    std::vector<std::string> found;
  } cases[] = {
      {"a TAP", tap, "GAME.TAP", {"- TAP:" + tapEntries}},
      // "C64-TAPE-RAW" begins with "C64" and holds "TAPE".
      {"a TAP renamed", tap, "GAME.T64", {"- TAP:" + tapEntries}},
      {"a TAP gzipped",
       test::gzipOf(tap),
       "GAME.TAP.GZ",
       {"- TAP:" + tapEntries}},
      {"a TAP in a zip",
       ZipBuilder().add("game.tap", tap).build(),
       "Z",
       {"game.tap TAP:" + tapEntries}},
      {"a TAP in a tar",
       TarBuilder().add("game", tap).build(),
       "T",
       {"game TAP:" + tapEntries}},
      {"a Lynx", lynx, "A.LNX", {"- LNX: 3 ONE PRG;"}},
      {"a Lynx gzipped", test::gzipOf(lynx), "A.LNX.GZ", {"- LNX: 3 ONE PRG;"}},
      {"an Arkive", arkive, "A.ARK", {"- ARK: 2 TWO PRG;"}},
      {"an Arkive in a zip",
       ZipBuilder().add("a.ark", arkive).build(),
       "Z",
       {"a.ark ARK: 2 TWO PRG;"}},
      {"a PC64 file by its own name",
       pc64,
       "THREE.S00",
       {"- PC64: 1 THREE SEQ;"}},
      {"a PC64 file by a gzip file's name less .GZ",
       test::gzipOf(pc64),
       "THREE.U01.GZ",
       {"- PC64: 1 THREE USR;"}},
      {"PC64 members by their stored names",
       ZipBuilder()
           .add("a/three.r00", pc64)
           .add("three.p01", pc64)
           .add("three", pc64)
           .build(),
       "Z",
       {"a/three.r00 PC64: 2 THREE REL;", "three.p01 PC64: 1 THREE PRG;",
        "three PC64: 1 THREE PRG;"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(listedIn(c.file, c.name), c.found);
  }
}

TEST(ImageSet, ANearMissKeepsItsOldReading) {
  // A disk whose first sector starts as a Lynx does stays a disk; a file
  // only named as a new kind is read as before.
  Bytes disk = D64Builder().diskName("DISK").bytes();
  Bytes lynx = test::lynxOf({{.name = "X", .length = 10}}, {.stub = false});
  std::copy(lynx.begin(), lynx.begin() + 200, disk.begin());
  EXPECT_EQ(listedIn(disk, "DISK.LNX"), std::vector<std::string>{"- D64:"});
  Bytes cutTap = test::TapBuilder().build();
  cutTap.resize(19);
  EXPECT_EQ(listedIn(cutTap, "X.TAP"), std::vector<std::string>{"- T64:"});
  EXPECT_EQ(listedIn(Bytes(1000, 0), "X.ARK"),
            std::vector<std::string>{"- D64:"});
  // A member without a signature is a Lynx by its rules only within the
  // longest image length.
  Bytes longLynx = test::lynxOf({{.name = "LONG", .length = 1100000}});
  EXPECT_EQ(listedIn(longLynx),
            std::vector<std::string>{"- LNX: 4331 LONG PRG;"});
  EXPECT_TRUE(listedIn(ZipBuilder().add("long.lnx", longLynx).build()).empty());
}

TEST(ImageSet, ATapeContentIsReadToItsFirstSixteenMebibytes) {
  // Past 2 MiB, as no other content may be; a file's bytes past 16 MiB
  // are not read.
  Bytes tap =
      test::TapBuilder().leader(3'000'000).file(tapProgram("LATE", 10)).build();
  ASSERT_GT(tap.size(), 2u << 20);
  EXPECT_EQ(listedIn(test::gzipOf(tap)),
            std::vector<std::string>{"- TAP: 1 LATE PRG;"});
  EXPECT_EQ(listedIn(ZipBuilder().add("t.tap", tap).build()),
            std::vector<std::string>{"t.tap TAP: 1 LATE PRG;"});
  Bytes far =
      test::TapBuilder().leader(17'000'000).file(tapProgram("FAR", 10)).build();
  EXPECT_EQ(listedIn(far), std::vector<std::string>{"- TAP:"});
}

} // namespace
} // namespace tvx
