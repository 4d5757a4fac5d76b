// Archives as the tools users have make them, from disks cc1541 and the
// builders make: Info-ZIP zip (plain, zip64, streamed, data descriptors),
// 7-Zip, GNU tar (ustar, GNU and pax long names, plain and gzipped) and
// gzip, made at test time and listed by tvx.
#include "support/image_builder.h"
#include "support/process.h"
#include "support/tap_builder.h"
#include "support/tape_builder.h"
#include "support/texts.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <span>
#include <sstream>

namespace tvx::test {
namespace {

const std::string KeepGoing(256, 'x');

/// Runs a shell command in `dir`; false where it fails.
bool shell(const std::string &command, const std::string &dir) {
  ProcessResult r = runCommand({"/bin/sh", "-c", command}, "", dir);
  EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.out;
  return r.exitCode == 0;
}

/// The "Disk image" lines and header lines of a listing, one a line: a
/// long name goes on over the lines before its header line.
std::vector<std::string> headings(const std::string &out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line, name;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.starts_with("Disk image ")) {
      name = line;
    } else if (!name.empty() && line.starts_with("0 \"")) {
      lines.push_back(name + " | " + line);
      name.clear();
    } else if (!name.empty()) {
      name += line;
    }
  }
  return lines;
}

class RealArchives : public testing::Test {
protected:
  void SetUp() override {
    for (const char *tool :
         {"zip", "7z", "tar", "gzip", "cc1541", "cbmconvert"})
      if (runCommand({"/bin/sh", "-c", std::string("command -v ") + tool}, "",
                     dir.path())
              .exitCode != 0)
        GTEST_SKIP() << tool << " is missing: make test installs it";
    // A disk that cc1541 writes, with two files on it, and one of each
    // other kind from the builders.
    dir.write("game.prg", std::string(3000, 'g'));
    dir.write("notes.txt", "some notes");
    ASSERT_TRUE(shell("cc1541 -n 'real disk' -i 'rd 2a' -f game -w game.prg "
                      "-f notes -T SEQ -w notes.txt real.d64 > /dev/null",
                      dir.path()));
    D81Builder().diskName("BIG").writeTo(dir.file("big.d81"));
    std::vector<std::uint8_t> tape =
        TapeBuilder().tapeName("GAMES").addFiles(3).build();
    dir.write("games.t64", std::string(tape.begin(), tape.end()));
  }

  std::vector<std::string> listed(const std::string &name) {
    ProcessResult r = runTvx({name, "/c"}, KeepGoing, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return headings(r.out);
  }

  /// An archive made by a real tool's command, and what tvx lists of it.
  struct MadeArchive {
    const char *what;
    std::string make;
    std::string name;
    std::vector<std::string> listed;
  };
  void listsEach(std::span<const MadeArchive> archives) {
    for (const MadeArchive &a : archives) {
      SCOPED_TRACE(a.what);
      ASSERT_TRUE(shell(a.make, dir.path()));
      EXPECT_EQ(listed(a.name), a.listed);
    }
  }

  TempDir dir;
};

const std::string RealDisk = "0 \"REAL DISK       \" RD 2A ";
const std::string BigDisk = "0 \"BIG             \" 00 3D ";
const std::string Tape = "0 \"GAMES                   \" ";

TEST_F(RealArchives, ZipsOfEveryMaker) {
  const MadeArchive cases[] = {
      {"Info-ZIP",
       "zip -q plain.zip notes.txt real.d64 big.d81",
       "plain.zip",
       {"Disk image PLAIN.ZIP/real.d64 | " + RealDisk,
        "Disk image PLAIN.ZIP/big.d81 | " + BigDisk}},
      {"Info-ZIP with zip64 records",
       "zip -q -fz zip64.zip real.d64 games.t64",
       "zip64.zip",
       {"Disk image ZIP64.ZIP/real.d64 | " + RealDisk,
        "Disk image ZIP64.ZIP/games.t64 | " + Tape}},
      {"streamed, zip64 and data descriptors",
       "cat real.d64 | zip -q -fz streamed.zip -",
       "streamed.zip",
       {"Disk image STREAMED.ZIP/- | " + RealDisk}},
      {"data descriptors",
       "zip -q -fd described.zip big.d81 real.d64",
       "described.zip",
       {"Disk image DESCRIBED.ZIP/big.d81 | " + BigDisk,
        "Disk image DESCRIBED.ZIP/real.d64 | " + RealDisk}},
      {"stored",
       "zip -q -0 stored.zip real.d64",
       "stored.zip",
       {"Disk image STORED.ZIP/real.d64 | " + RealDisk}},
      // 7-Zip puts its members in an order of its own.
      {"7-Zip",
       "7z a -tzip -bd seven.zip real.d64 games.t64 > /dev/null",
       "seven.zip",
       {"Disk image SEVEN.ZIP/games.t64 | " + Tape,
        "Disk image SEVEN.ZIP/real.d64 | " + RealDisk}},
  };
  listsEach(cases);
}

TEST_F(RealArchives, TarsAndGzipFilesOfEveryFormat) {
  // Long names that ustar keeps in its prefix, and that GNU and pax keep
  // in records of their own.
  const std::string folder(90, 'f');
  const std::string longName(120, 'n');
  ASSERT_TRUE(shell("mkdir " + folder + " && cp real.d64 " + folder +
                        "/disk.d64 && cp big.d81 " + longName + ".d81",
                    dir.path()));
  const MadeArchive cases[] = {
      {"GNU tar",
       "tar cf plain.tar notes.txt real.d64 big.d81",
       "plain.tar",
       {"Disk image PLAIN.TAR/real.d64 | " + RealDisk,
        "Disk image PLAIN.TAR/big.d81 | " + BigDisk}},
      {"gzipped",
       "tar czf packed.tgz games.t64 real.d64",
       "packed.tgz",
       {"Disk image PACKED.TGZ/games.t64 | " + Tape,
        "Disk image PACKED.TGZ/real.d64 | " + RealDisk}},
      {"ustar's prefix",
       "tar --format=ustar -cf ustar.tar " + folder,
       "ustar.tar",
       {"Disk image USTAR.TAR/" + folder + "/disk.d64 | " + RealDisk}},
      {"GNU long names",
       "tar --format=gnu -cf gnu.tar " + longName + ".d81",
       "gnu.tar",
       {"Disk image GNU.TAR/" + longName + ".d81 | " + BigDisk}},
      {"pax paths",
       "tar --format=pax -cf pax.tar " + longName + ".d81",
       "pax.tar",
       {"Disk image PAX.TAR/" + longName + ".d81 | " + BigDisk}},
      // In a folder of their own: beside real.d64, real.d64.gz opens that.
      {"gzip",
       "mkdir -p gz && gzip -c real.d64 > gz/real.d64.gz",
       "gz/real.d64.gz",
       {"Disk image GZ/REAL.D64.GZ | " + RealDisk}},
      {"gzip of a tape",
       "gzip -c games.t64 > gz/games.t64.gz",
       "gz/games.t64.gz",
       {"Disk image GZ/GAMES.T64.GZ | " + Tape}},
  };
  listsEach(cases);
}

/// Each image's listing of a run, from its header line to the line after
/// its free-block line: what follows its "Disk image" line.
std::vector<std::string> bodies(const std::string &out) {
  std::vector<std::string> found;
  std::istringstream in(out);
  std::string line;
  bool named = false;
  while (std::getline(in, line)) {
    if (line.starts_with("Disk image ")) {
      found.emplace_back();
      named = true;
    } else if (named && line.starts_with("0 \"")) {
      named = false; // a long name goes on over lines before it
      found.back() += line + "\n";
    } else if (!found.empty() && !named &&
               line.find(texts::ClosingPrompt) == std::string::npos) {
      found.back() += line + "\n";
    }
  }
  return found;
}

TEST_F(RealArchives, ComposedCollectionsListEachImageAsItListsAlone) {
  // Ten disks of the builders' and cc1541's, each a little different, and
  // a tape; packed in every form users make, beside big files that are no
  // images.
  std::vector<std::string> alone;
  std::string names;
  for (int i = 0; i < 10; ++i) {
    std::string name = "disk" + std::to_string(i) + ".d64";
    D64Builder().diskName("DISK " + std::to_string(i)).writeTo(dir.file(name));
    names += " " + name;
  }
  names += " real.d64 big.d81 games.t64";
  std::istringstream each(names);
  for (std::string name; each >> name;) {
    std::vector<std::string> one =
        bodies(runTvx({name, "/c"}, KeepGoing, dir.path()).out);
    ASSERT_EQ(one.size(), 1u) << name;
    alone.push_back(one[0]);
  }
  ASSERT_TRUE(shell("head -c 3000000 /dev/urandom > big.bin && "
                    "head -c 2500000 /dev/zero > zeros.bin",
                    dir.path()));
  const std::string files = "big.bin zeros.bin" + names;
  const struct {
    const char *what;
    std::string make;
    std::string name;
  } forms[] = {
      {"Info-ZIP", "zip -q all.zip " + files, "all.zip"},
      {"Info-ZIP, zip64", "zip -q -fz all64.zip " + files, "all64.zip"},
      {"7-Zip, stored",
       "7z a -tzip -mx0 -bd seven.zip " + files + " > /dev/null", "seven.zip"},
      {"GNU tar", "tar cf all.tar " + files, "all.tar"},
      {"tar.gz", "tar czf all.tar.gz " + files, "all.tar.gz"},
      {"tgz, pax", "tar --format=pax -czf all.tgz " + files, "all.tgz"},
  };
  for (const auto &form : forms) {
    SCOPED_TRACE(form.what);
    ASSERT_TRUE(shell(form.make, dir.path()));
    ProcessResult r = runTvx({form.name, "/c"}, KeepGoing, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> listed = bodies(r.out);
    // 7-Zip puts its members in an order of its own.
    if (std::string(form.what).starts_with("7-Zip")) {
      std::sort(listed.begin(), listed.end());
      std::vector<std::string> sorted = alone;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(listed, sorted);
    } else {
      EXPECT_EQ(listed, alone);
    }
  }
}

TEST_F(RealArchives,
       AHundredDisksInATgzListAllThatLieInItsFirstSixteenMebibytes) {
  ASSERT_TRUE(shell("for i in $(seq -w 1 100); do cp real.d64 d$i.d64; done; "
                    "tar czf hundred.tgz d*.d64 && "
                    "tar cf first.tar d001.d64 big.d81 && "
                    "head -c 17000000 /dev/zero > zeros.bin && "
                    "tar czf first.tar.gz d001.d64 zeros.bin d002.d64",
                    dir.path()));
  std::string hundred(300000, 'x');
  ProcessResult r = runTvx({"hundred.tgz", "/c"}, hundred, dir.path());
  EXPECT_EQ(r.exitCode, 0);
  // A member's header and data take 512 bytes and 174848 rounded up.
  constexpr std::size_t Member = 512 + 175104;
  std::vector<std::string> found = headings(r.out);
  EXPECT_EQ(found.size(), (16u << 20) / Member);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.back(), "Disk image HUNDRED.TGZ/d095.d64 | " + RealDisk);
  // What follows the first member past the bound is passed over.
  EXPECT_EQ(listed("first.tar.gz"),
            std::vector<std::string>{"Disk image FIRST.TAR.GZ/d001.d64 | " +
                                     RealDisk});
}

TEST_F(RealArchives, LynxAndPc64FilesAsCbmconvertWritesThem) {
  // From the disk cc1541 wrote: its two files, as a Lynx and as PC64
  // files, alone and in a zip; and a recorded tape in a zip, which is no
  // T64 for all that "C64-TAPE-RAW" begins with "C64" and holds "TAPE".
  Bytes tap = TapBuilder()
                  .file({.name = "TAPED GAME      ", .data = Bytes(3000, 7)})
                  .build();
  dir.write("game.tap", std::string(tap.begin(), tap.end()));
  ASSERT_TRUE(shell("cbmconvert -v0 -L real.lnx -d real.d64 && "
                    "mkdir pc64 && cd pc64 && cbmconvert -v0 -P -d ../real.d64 "
                    "&& cd .. && zip -q -r scene.zip real.lnx pc64 game.tap",
                    dir.path()));
  const std::string Empty = "0 \"\" ";
  struct Case {
    std::string name;
    std::vector<std::string> lines;
  } cases[] = {
      {"real.lnx",
       {"Disk image REAL.LNX", Empty, "12   \"GAME\"             PRG",
        "1    \"NOTES\"            SEQ"}},
      {"pc64/game.p00",
       {"Disk image PC64/GAME.P00", Empty, "12   \"GAME\"             PRG"}},
      {"pc64/notes.s00",
       {"Disk image PC64/NOTES.S00", Empty, "1    \"NOTES\"            SEQ"}},
      {"scene.zip",
       {"Disk image SCENE.ZIP/real.lnx", Empty, "12   \"GAME\"             PRG",
        "1    \"NOTES\"            SEQ", "",
        "Disk image SCENE.ZIP/pc64/game.p00", Empty,
        "12   \"GAME\"             PRG", "",
        "Disk image SCENE.ZIP/pc64/notes.s00", Empty,
        "1    \"NOTES\"            SEQ", "", "Disk image SCENE.ZIP/game.tap",
        Empty, "12   \"TAPED GAME      \" PRG"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = runTvx({c.name, "/c"}, KeepGoing, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    std::string expected;
    for (const std::string &line : c.lines)
      expected += line + "\r\n";
    expected += "\r\n" + std::string(texts::ClosingPrompt);
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
  }
}

TEST_F(RealArchives, ATarOfNoDiskAndACutZipAreNotFound) {
  // The zip cut before its central directory ends, as a download can be.
  ASSERT_TRUE(shell("tar czf texts.tar.gz notes.txt game.prg && "
                    "zip -q whole.zip real.d64 && head -c -100 whole.zip > "
                    "cut.zip",
                    dir.path()));
  for (const char *name : {"texts.tar.gz", "cut.zip"}) {
    SCOPED_TRACE(name);
    ProcessResult r = runTvx({name, "/c"}, KeepGoing, dir.path());
    EXPECT_EQ(r.out, NotFoundText);
    EXPECT_EQ(r.exitCode, 1);
  }
}

} // namespace
} // namespace tvx::test
