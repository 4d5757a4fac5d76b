// tvx as its users run it: arguments, working directory, standard input,
// what it prints and its exit status.
#include "support/image_builder.h"
#include "support/process.h"
#include "support/texts.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::test {
namespace {

// Enough non-Escape bytes for one per directory sector.
const std::string KeepGoing(64, 'x');

// The directory holds no image, so a run ends in one of two ways: usage text with status 0, or the
// not-found text with 1. The entire text must match a help word once leading spaces are gone, so
// three spaces count as no text at all, while "? " keeps its trailing space and is taken as a
// name.
TEST(TvxProcess, HelpWordsAndNamesThatLookLikeThem) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{}, true},
      {{"   "}, true},
      {{"", ""}, true},
      {{"?"}, true},
      {{"/?"}, true},
      {{"-?"}, true},
      {{"-h"}, true},
      {{"/h"}, true},
      {{"-H"}, true},
      {{"/H"}, true},
      {{"--help"}, true},
      {{"--HELP"}, true},
      {{"--version"}, true},
      {{"--Version"}, true},
      {{"/?", "/C"}, false},
      {{"? "}, false},
      {{"-h", "x"}, false},
      {{"help"}, false},
      {{"--help", "/c"}, false},
      {{"missing"}, false},
  };
  for (const Case &c : cases) {
    std::string joined;
    // Brackets keep empty and blank words visible in a failure message: two empty words show as
    // "[][]".
    for (const std::string &a : c.args)
      joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    ProcessResult r = runTvx(c.args, "", dir.path());
    EXPECT_EQ(r.out, c.help ? UsageText : NotFoundText);
    EXPECT_EQ(r.exitCode, c.help ? 0 : 1);
  }
  // Nothing is ever created.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TvxProcess, UnreadableImage) {
  TempDir dir;
  D64Builder().writeTo(dir.file("locked.d64"));
  ::chmod(dir.file("locked.d64").c_str(), 0);
  ::chmod(dir.path().c_str(), 0755);
  // Root reads anything: run as another user instead.
  std::optional<std::vector<std::string>> asUser = unprivilegedPrefix();
  // An empty optional means there is no other user to run as, and as root the file would open
  // despite mode 0.
  if (!asUser)
    GTEST_SKIP() << "root, and no setpriv to drop to another user";
  ProcessResult r = runTvx({"locked"}, "", dir.path(), *asUser);
  EXPECT_EQ(r.out, NotFoundText);
  EXPECT_EQ(r.exitCode, 1);
}

// The heading shows the upper-case name whatever the file's spelling is, so one expected header
// serves the three files.
TEST(TvxProcess, FindsTheImageWhateverItsCase) {
  for (const char *file : {"games.d64", "GAMES.D64", "Games.D64"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    D64Builder().diskName("GAMES").diskId("AB").writeTo(dir.file(file));
    ProcessResult r = runTvx({"games"}, KeepGoing, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    const std::string header = "Disk image GAMES.D64\r\n"
                               "0 \"GAMES           \" AB 2A \r\n";
    EXPECT_EQ(r.out.substr(0, header.size()), header);
  }
}

TEST(TvxProcess, HeaderLinesByteForByte) {
  TempDir dir;
  D64Builder()
      .diskName("\x5F\xD3\xC0 \x14\x5E\xAB")
      .diskId("\xB0\xBD")
      .writeTo(dir.file("g.d64"));
  ProcessResult r = runTvx({"g"}, "", dir.path());
  // The byte AB has no character and vanishes: six drawn characters and nine fill spaces make the
  // name 15 wide, not 16. With empty input the listing stops after this header, still with status
  // 0.
  EXPECT_EQ(r.out, "Disk image G.D64\r\n"
                   "0 \"\u2190\u2665\u2500 \u25D8\u2191         \" "
                   "\u250C\u2518 2A \r\n");
  EXPECT_EQ(r.exitCode, 0);
}

TEST(TvxProcess, LongImageNameGoesOnALineOfItsOwn) {
  TempDir dir;
  std::string name(70, 'n');
  D64Builder().writeTo(dir.file(name + ".d64"));
  ProcessResult r = runTvx({name}, "", dir.path());
  // 13 is "Disk image " with its line end, 74 is the 70 letters plus ".D64", and 2 is the last
  // line end.
  EXPECT_EQ(r.out.substr(0, 13 + 74 + 2),
            "Disk image \r\n" + std::string(70, 'N') + ".D64\r\n");
}

TEST(TvxProcess, ImageNameWithControlCharactersIsDrawn) {
  TempDir dir;
  std::string name = "a\x1b[2J\t\xC3\xA9";
  D64Builder().writeTo(dir.file(name + ".d64"));
  ProcessResult r = runTvx({name}, "", dir.path());
  // Escape and tab are printed as drawing characters, so they reach the terminal as symbols, not
  // as controls. The two UTF-8 bytes C3 A9 come out as one letter, not upper-cased.
  EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
            "Disk image A\u2190[2J\u25CB\u00E9.D64");
}

// The header is printed before the first key is needed. Escape and the end of input both stop
// there with status 0. One key is enough for the third case, because three files fit in one
// directory sector. The 664 free blocks come from the header's counts, which addFiles leaves
// alone.
TEST(TvxProcess, RedirectedInputEndsTheListingAtItsEnd) {
  TempDir dir;
  D64Builder().diskName("X").addFiles(3).writeTo(dir.file("x.d64"));
  const std::string header =
      "Disk image X.D64\r\n0 \"X               \" 00 2A \r\n";
  struct Case {
    const char *what;
    std::string input;
    std::string out;
  } cases[] = {
      {"empty input", "", header},
      {"Escape", "\x1b", header},
      {"a key, then the end", "a",
       header + "1    \"FILE1\"            PRG\r\n"
                "2    \"FILE2\"            PRG\r\n"
                "3    \"FILE3\"            PRG\r\n"
                "664 BLOCKS FREE\r\n\r\n"
                "Press any mouse button to close\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ProcessResult r = runTvx({"x"}, c.input, dir.path());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exitCode, 0);
  }
}

} // namespace
} // namespace tvx::test
