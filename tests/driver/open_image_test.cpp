// Which file a command text opens, as the user meets it: names on real
// paths, the fallback of leading parts, "/C" inside a path, and the standard
// descriptors.
#include "support/archive_builder.h"
#include "support/image_builder.h"
#include "support/process.h"
#include "support/texts.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Enough non-Escape bytes for one per directory sector.
const std::string KeepGoing(64, 'x');

/// Writes a small image at `relative` (folders made as needed), named after
/// its path so a listing shows which file was opened.
void putImage(const TempDir &dir, const std::string &relative,
              unsigned files = 1) {
  std::filesystem::path path = dir.file(relative);
  // For a bare name such as "games.d64" the parent is the scratch folder itself and nothing is
  // made; for "ann.lee/games.d64" the folder "ann.lee" has to exist before the image can be
  // written into it.
  std::filesystem::create_directories(path.parent_path());
  // Each image gets the same disk name, so the header line cannot tell two files apart. Tests that
  // use this helper to see which file opened must look at the "Disk image" line.
  D64Builder().diskName("IMAGE").addFiles(files).writeTo(path);
}

// Returns the first line with its "\r\n", so that it compares equal to the expected texts, which
// carry the line end too. If there is no line end, npos + 2 wraps round to 1 and at most one
// character comes back, which matches none of the expected lines.
std::string firstLine(const std::string &out) {
  return out.substr(0, out.find("\r\n") + 2);
}

// Each case runs tvx inside its scratch folder and compares the name it reports. The cases come in
// pairs that show the order of the search: "my disks/games" opens my.d64 where that exists, and my
// disks/games.d64 where it does not.
TEST(OpenImage, NamesOnRealPaths) {
  struct Case {
    const char *what;
    std::vector<std::string> files; // images; a trailing "/" makes a folder
    // Handed over as separate arguments, and a blank between two of them counts as part of the
    // name: "my" and "disks/games" must find the same file as the single argument "my
    // disks/games".
    std::vector<std::string> args;
    // Names are reported in upper case whatever the spelling on disk, so these lines show which
    // path was opened but not which of two spellings of it.
    std::string opened; // the "Disk image" line, or NotFoundText
  } cases[] = {
      {"dotted folder",
       {"ann.lee/games.d64"},
       {"ann.lee/games"},
       "Disk image ANN.LEE/GAMES.D64\r\n"},
      {"hidden folder",
       {".cache/disks/games.d64"},
       {".cache/disks/games.d64"},
       "Disk image .CACHE/DISKS/GAMES.D64\r\n"},
      {"blank in a folder, one argument",
       {"my disks/games.d64"},
       {"my disks/games"},
       "Disk image MY DISKS/GAMES.D64\r\n"},
      {"blank in a folder, split",
       {"my disks/games.d64"},
       {"my", "disks/games"},
       "Disk image MY DISKS/GAMES.D64\r\n"},
      {"two dots in the name",
       {"Convert 2.5.D64"},
       {"Convert 2.5.D64"},
       "Disk image CONVERT 2.5.D64\r\n"},
      {"brackets and dots",
       {"Laser Basic V1.3 [mr.z].d64"},
       {"Laser Basic V1.3 [mr.z].d64"},
       "Disk image LASER BASIC V1.3 [MR.Z].D64\r\n"},
      {"longest part first",
       {"disk one/games x.d64", "disk one/games.d64"},
       {"disk one/games x"},
       "Disk image DISK ONE/GAMES X.D64\r\n"},
      {"a part as it stands before it with .D64",
       {"disks.old/a.d64", "disks.old/a.d64.d64"},
       {"disks.old/a.d64"},
       "Disk image DISKS.OLD/A.D64\r\n"},
      {"the rules' name wins when it exists",
       {"my.d64", "my disks/games.d64"},
       {"my disks/games"},
       "Disk image MY.D64\r\n"},
      {"the rules' name wins over a dotted folder",
       {"disks.old.d64", "disks.old/games.d64"},
       {"disks.old/games"},
       "Disk image DISKS.OLD.D64\r\n"},
      {"games.prg never opens games.prg",
       {"games.prg"},
       {"games.prg"},
       NotFoundText},
      {"a folder named like an image", {"stuff.d64/"}, {"stuff"}, NotFoundText},
      {"a folder as a fallback part", {"x y.d64/"}, {"x y"}, NotFoundText},
      {"--help with a switch is a name",
       {"--help.d64"},
       {"--help", "/c"},
       "Disk image --HELP.D64\r\n"},
  };
  // A new folder for each case, because a file left over from an earlier one, my.d64 for example,
  // could win over the file that a later case expects.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const std::string &file : c.files) {
      if (file.back() == '/')
        std::filesystem::create_directories(dir.file(file));
      else
        putImage(dir, file);
    }
    // The last argument is the folder the program runs in, which is why the cases can use relative
    // paths.
    ProcessResult r = runTvx(c.args, KeepGoing, dir.path());
    EXPECT_EQ(firstLine(r.out), c.opened);
    // The expected status follows from the expected line: 1 goes with NotFoundText, 0 with any
    // image that opens.
    EXPECT_EQ(r.exitCode, c.opened == NotFoundText ? 1 : 0);
  }
}

// The files of a case can differ in case alone, and the "Disk image" line would read the same for
// both. Each file therefore gets a disk name of its own, and the header line shows which one was
// opened.
TEST(OpenImage, WhichSpellingOpensWhereSeveralMatch) {
  // An exact match of the rules' spelling wins, then the spelling as
  // typed, then the first in byte order: for the fallback's names as for
  // the rules' own, and for a part that ends right after a "/".
  struct Case {
    const char *what;
    // Two names here may differ only in the case of their letters, so the scratch folder must lie
    // on a file system that keeps such names apart; otherwise the second image would replace the
    // first.
    std::vector<std::pair<std::string, std::string>> files; // name, disk
    std::vector<std::string> args;
    std::string disk;
  } cases[] = {
      {"the rules' spelling over the typed one",
       {{"my games.D64", "TYPED"}, {"MY GAMES.D64", "EXACT"}},
       {"my games"},
       "EXACT"},
      {"the typed spelling over the first in byte order, in a later name",
       {{"My Games X.d64", "FIRST"}, {"my games x.D64", "TYPED"}},
       {"my", "games", "x"},
       "TYPED"},
      {"the typed spelling in a later name, below a folder spelt otherwise",
       {{"Sub/My Games X.d64", "FIRST"}, {"Sub/my games x.D64", "TYPED"}},
       {"sub/my", "games", "x"},
       "TYPED"},
      {"a part that ends after its folder's slash",
       {{"dir/.d64", "DOTTED"}},
       {"dir/ x.y"},
       "DOTTED"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto &[name, disk] : c.files) {
      std::filesystem::path path = dir.file(name);
      std::filesystem::create_directories(path.parent_path());
      D64Builder().diskName(disk).writeTo(path);
    }
    ProcessResult r = runTvx(c.args, KeepGoing, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The header pads the disk name with blanks inside its quotes, so looking for the opening
    // quote, the name and one blank, as in "EXACT followed by a blank, matches the whole name and
    // not just the start of a longer one. It needs names shorter than the padded field.
    EXPECT_NE(r.out.find("\"" + c.disk + " "), std::string::npos) << r.out;
  }
}

TEST(OpenImage, EveryKindsEndingInItsOrder) {
  // What a file holds does not decide which name opens; a .zip or .gz file
  // here holds a D64 (or nothing).
  const Bytes image = D64Builder().diskName("IMAGE").bytes();
  // The member's name is in lower case on purpose: a listing gives the container in upper case and
  // the member as stored, hence "GAMES.ZIP/in.d64" in the cases below.
  const Bytes zipOfImage = ZipBuilder().add("in.d64", image).build();
  // An archive with no members at all. It opens as a file but offers nothing to list, which is
  // what the case about the search ending at such a container needs.
  const Bytes emptyZip = ZipBuilder().build();
  struct Case {
    const char *what;
    // Name and contents of each file. A name that ends in "/" makes a folder, and its contents are
    // ignored.
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    std::string opened;
  } cases[] = {
      {"a D71 where there is no D64",
       {{"games.d71", image}},
       {"games"},
       "Disk image GAMES.D71\r\n"},
      {"the D64 first",
       {{"games.d71", image}, {"games.d64", image}},
       {"games"},
       "Disk image GAMES.D64\r\n"},
      {"D71 before D81",
       {{"games.d81", image}, {"games.d71", image}},
       {"games"},
       "Disk image GAMES.D71\r\n"},
      {"D81, G64 and X64 in that order",
       {{"games.x64", image}, {"games.g64", image}, {"games.d81", image}},
       {"games"},
       "Disk image GAMES.D81\r\n"},
      {"X64 before ZIP",
       {{"games.zip", zipOfImage}, {"games.x64", image}},
       {"games"},
       "Disk image GAMES.X64\r\n"},
      {"ZIP before T64",
       {{"games.t64", image}, {"games.zip", zipOfImage}},
       {"games"},
       "Disk image GAMES.ZIP/in.d64\r\n"},
      {"T64, D80 and D82 in that order",
       {{"games.d82", image}, {"games.d80", image}, {"games.t64", image}},
       {"games"},
       "Disk image GAMES.T64\r\n"},
      {"D80 before D82",
       {{"games.d82", image}, {"games.d80", image}},
       {"games"},
       "Disk image GAMES.D80\r\n"},
      // The rules cut games.d82.gz to games.d82.
      {"D82 before a name ending in .gz",
       {{"games.d82.gz", test::gzipOf(image)}, {"games.d82", image}},
       {"games.d82.gz"},
       "Disk image GAMES.D82\r\n"},
      {"a D82 as typed, in another case",
       {{"Big Disk.D82", image}},
       {"big disk.d82"},
       "Disk image BIG DISK.D82\r\n"},
      {"a zip's images under its name",
       {{"games.zip", zipOfImage}},
       {"games"},
       "Disk image GAMES.ZIP/in.d64\r\n"},
      {"games.d81 as typed",
       {{"games.d81", image}},
       {"games.d81"},
       "Disk image GAMES.D81\r\n"},
      {"games.d64 never opens games.d71",
       {{"games.d71", image}},
       {"games.d64"},
       NotFoundText},
      {"a gzip file as it is named",
       {{"games.d64.gz", test::gzipOf(image)}},
       {"games.d64.gz"},
       "Disk image GAMES.D64.GZ\r\n"},
      {"a gzip file in a folder with a blank, and the switch",
       {{"old disks/games.d64.gz", test::gzipOf(image)}},
       {"old disks/games.d64.gz", "/c"},
       "Disk image OLD DISKS/GAMES.D64.GZ\r\n"},
      {"a dotted name of another kind",
       {{"Convert 2.5.d81", image}},
       {"Convert 2.5.d81"},
       "Disk image CONVERT 2.5.D81\r\n"},
      // Found is found: the search ends at a container without images.
      {"a zip without images ends the search",
       {{"my.zip", emptyZip}, {"my.zip.gz", test::gzipOf(image)}},
       {"my.zip.gz"},
       NotFoundText},
      // An earlier ending in another case wins over a later one as typed.
      {"D80 in another case before D82 as typed",
       {{"games.D82", image}, {"GAMES.d80", image}},
       {"games"},
       "Disk image GAMES.D80\r\n"},
      {"of two in other cases, the first in byte order",
       {{"gAmes.t64", image}, {"Games.t64", image}},
       {"GAMES"},
       "Disk image GAMES.T64\r\n"},
      {"a folder named like an earlier kind's file is passed by",
       {{"games.d71/", {}}, {"games.d81", image}},
       {"games"},
       "Disk image GAMES.D81\r\n"},
      {"nothing of the name", {{"other.d64", image}}, {"games"}, NotFoundText},
      {"a packed disk without its ending",
       {{"enforcer.d64.gz", test::gzipOf(image)}},
       {"enforcer"},
       "Disk image ENFORCER.D64.GZ\r\n"},
      // The typed ending, packed, in its round: not GAMES.D64.D64.GZ.
      {"the typed ending packed",
       {{"games.d64.gz", test::gzipOf(image)}},
       {"games.d64"},
       "Disk image GAMES.D64.GZ\r\n"},
      {"another kind's typed ending packed",
       {{"games.d81.gz", test::gzipOf(image)}},
       {"games.d81"},
       "Disk image GAMES.D81.GZ\r\n"},
      {"a name ending in .gz before the packed endings",
       {{"games.gz.d64.gz", test::gzipOf(image)}, {"games.gz", image}},
       {"games.gz"},
       "Disk image GAMES.GZ\r\n"},
      {"every kind's ending before any packed one",
       {{"games.d64.gz", test::gzipOf(image)}, {"games.d82", image}},
       {"games"},
       "Disk image GAMES.D82\r\n"},
      {"packed endings in the kinds' order",
       {{"games.t64.gz", test::gzipOf(image)},
        {"games.d81.gz", test::gzipOf(image)}},
       {"games"},
       "Disk image GAMES.D81.GZ\r\n"},
      {"tar after every packed ending",
       {{"games.tar", image}, {"games.d82.gz", test::gzipOf(image)}},
       {"games"},
       "Disk image GAMES.D82.GZ\r\n"},
      {".TAR, .TGZ and .TAR.GZ in that order",
       {{"games.tar.gz", image}, {"games.tgz", image}},
       {"games"},
       "Disk image GAMES.TGZ\r\n"},
      {"a tar archive",
       {{"Games.TAR", image}},
       {"games"},
       "Disk image GAMES.TAR\r\n"},
  };
  // Each case alone in its folder, and among as many other files as a
  // collection's folder holds, which are looked for in another way.
  for (unsigned others : {0u, 200u}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + " among " + std::to_string(others));
      TempDir dir;
      // None of these names matches what a case types, so the expected result is the same with 0
      // and with 200 of them.
      for (unsigned i = 0; i < others; ++i)
        dir.write("Other Game " + std::to_string(i) + ".d64", "");
      for (const auto &[name, bytes] : c.files) {
        // Must come before the write below, which can only make files; "games.d71/" has to be a
        // real folder for the search to pass by.
        if (name.back() == '/') {
          std::filesystem::create_directories(dir.file(name));
          continue;
        }
        std::filesystem::create_directories(
            std::filesystem::path(dir.file(name)).parent_path());
        dir.write(name, std::string(bytes.begin(), bytes.end()));
      }
      ProcessResult r = runTvx(c.args, KeepGoing, dir.path());
      EXPECT_EQ(firstLine(r.out), c.opened);
      EXPECT_EQ(r.exitCode, c.opened == NotFoundText ? 1 : 0);
    }
  }
}

// The same two characters can begin a folder or file name or be the switch that turns paging off.
// "chris/games" holds "/c" and must still page, while "Games.D64/c" ends in the switch although no
// blank stands before it.
TEST(OpenImage, SlashCInsideTheOpenedPathIsNoSwitch) {
  struct Case {
    std::string file;
    std::vector<std::string> args;
    // True where "/c" is only part of the path, so the listing must stop at its prompt; false
    // where it is the switch.
    bool pages;
  } cases[] = {
      {"chris/games.d64", {"chris/games"}, true},
      {"c64/games.d64", {"./c64/games"}, true},
      {"disk/cb.d64", {"disk/cb.d64"}, true},
      {"chris/games.d64", {"chris/games", "/c"}, false},
      {"games.d64", {"games", "/c"}, false},
      {"games.d64", {"Games.D64/c"}, false},
      {"games.d64", {"games.d64", "/C"}, false},
      {"usb.stick/games.d64", {"usb.stick/games.d64", "/c"}, false},
      {"usb.stick/cd.d64", {"usb.stick/cd.d64"}, true},
  };
  for (const Case &c : cases) {
    // Only the cases with a separate switch have a second argument, so the size is checked before
    // it is read.
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    TempDir dir;
    // Thirty files make the listing long enough to reach the "-- More --" prompt. With a listing
    // that fits on one page, the prompt would be missing with or without the switch and the check
    // below would prove nothing.
    putImage(dir, c.file, 30);
    ProcessResult r = runTvx(c.args, KeepGoing, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // The free-block line comes after the files, so finding it shows that the run went through the
    // whole directory and did not end at a prompt.
    EXPECT_NE(r.out.find("BLOCKS FREE"), std::string::npos);
    EXPECT_EQ(r.out.find("-- More --") != std::string::npos, c.pages);
  }
}

// Mode 0711 lets other users pass through the folder but not list it, so a search for other
// spellings finds nothing to compare with. "Locked/Games" with ".D64" added is exactly the file's
// name, and that can be opened without a listing.
TEST(OpenImage, ExecuteOnlyFolderOpensByTheNameAsTyped) {
  // Permission bits do not hold root back, so as root the program has to be started through a
  // command that changes to another user. No value means that this cannot be done here.
  std::optional<std::vector<std::string>> asUser = unprivilegedPrefix();
  if (!asUser)
    GTEST_SKIP() << "root, and no setpriv to drop to another user";
  TempDir dir;
  // The image has to be in place before the modes are set. The scratch folder is opened up to 0755
  // as well, since the other user must get through it to reach "Locked".
  putImage(dir, "Locked/Games.D64");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(dir.file("Locked").c_str(), 0711);
  ProcessResult r = runTvx({"Locked/Games"}, "", dir.path(), *asUser);
  // With no input the run stops after the header line, so the image's one file is not listed and
  // the whole output can be compared.
  EXPECT_EQ(r.out, "Disk image LOCKED/GAMES.D64\r\n"
                   "0 \"IMAGE           \" 00 2A \r\n");
  EXPECT_EQ(r.exitCode, 0);
}

// A newly opened file takes the lowest free descriptor. With standard input closed the image could
// become descriptor 0 and its bytes be read as keys; with standard output closed it could become
// descriptor 1, where the listing is written.
TEST(OpenImage, ClosedStandardDescriptorsAreNeverTheImage) {
  TempDir dir;
  putImage(dir, "games.d64", 3);
  std::string before = readFile(dir.file("games.d64"));
  // Builds a command prefix that starts the program with one descriptor closed. The shell receives
  // the program as $0 and its arguments as $@, and exec puts the program in the shell's place, so
  // the exit code is the program's own.
  auto withShell = [](const char *redirect) {
    return std::vector<std::string>{
        "/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + redirect};
  };
  // Without input the run ends at the first Escape check.
  ProcessResult noInput =
      runTvx({"games"}, KeepGoing, dir.path(), withShell("<&-"));
  // KeepGoing is passed but never arrives, so the output must stop where a run with empty input
  // stops. Any line after the header would mean that keys were read from somewhere else.
  EXPECT_EQ(noInput.out, "Disk image GAMES.D64\r\n"
                         "0 \"IMAGE           \" 00 2A \r\n");
  EXPECT_EQ(noInput.exitCode, 0);
  ProcessResult noOutput =
      runTvx({"games"}, KeepGoing, dir.path(), withShell(">&-"));
  EXPECT_EQ(noOutput.exitCode, 0);
  // Compared byte for byte with the copy taken before both runs, so listing text that landed in
  // the image would show.
  EXPECT_EQ(readFile(dir.file("games.d64")), before);
}

TEST(OpenImage, HugeNameFailsAtOnce) {
  TempDir dir;
  // 1.5 MB over arguments that each fit the kernel's limit; the safety net
  // of runTvx would end a run that took its time.
  std::vector<std::string> args(12, std::string(128000, 'a'));
  // Joined into one name, the arguments come to 12 * 128000 = 1536000 letters besides the blanks
  // between them. The test asks for the plain not-found answer, not a crash or a run that the time
  // limit ends.
  ProcessResult r = runTvx(args, "", dir.path());
  EXPECT_EQ(r.out, NotFoundText);
  EXPECT_EQ(r.exitCode, 1);
}

} // namespace
} // namespace tvx::test
