// tvx.exe under wine: with redirected output it prints what the Linux build
// prints, byte for byte; on a console (wine gives one on a pseudo-terminal)
// the console driver types key and mouse records into it.
#include "support/archive_builder.h"
#include "support/golden_images.h"
#include "support/image_builder.h"
#include "support/process.h"
#include "support/texts.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {
namespace {

const std::string WindowsDir = TVX_WINDOWS_DIR;
const std::string TvxExe = WindowsDir + "/tvx.exe";
const std::string DriverExe = WindowsDir + "/tests/console_driver.exe";
const std::string KeepGoing(64, 'x');

std::vector<std::string> underWine(std::vector<std::string> command) {
  command.insert(command.begin(), TVX_WINE64);
  return command;
}

/// What a console drawn on a terminal says: the text without the cursor
/// movements wine puts between its characters.
std::string screenText(const std::string &screen) {
  std::string text;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] != '\x1b') {
      if (screen[i] != '\r')
        text.push_back(screen[i]);
      continue;
    }
    std::size_t end = i + 1;
    if (end < screen.size() && screen[end] == '[') {
      ++end;
      while (end < screen.size() &&
             !(screen[end] >= 0x40 && screen[end] <= 0x7E))
        ++end;
      // A cursor step to the right stands for blanks.
      if (end < screen.size() && screen[end] == 'C') {
        std::string count = screen.substr(i + 2, end - i - 2);
        text.append(count.empty() ? 1 : std::stoul(count), ' ');
      }
    }
    i = end;
  }
  return text;
}

TEST(Wine, RedirectedOutputIsTheLinuxBuildsByteForByte) {
  for (const Golden &g : goldenImages()) {
    SCOPED_TRACE(g.name);
    TempDir dir;
    writeGoldenImage(g, dir.path());
    std::vector<std::string> args = {TvxExe, g.typed};
    if (!g.paged)
      args.push_back("/C");
    ProcessResult r = runCommand(underWine(args), KeepGoing, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, readFile(goldenPath(TVX_SOURCE_DIR, g)));
  }
  struct Case {
    const char *what;
    std::vector<std::string> args;
    std::string input = KeepGoing;
  } cases[] = {
      {"the example image", {"examples/demo.d64"}},
      {"redirected input run out", {"examples/demo.d64"}, ""},
      {"Escape from redirected input", {"examples/demo.d64"}, "x\x1b"},
      {"the usage text", {"?"}},
      {"--version", {"--version"}},
      {"a missing image", {"missing"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), TvxExe);
    ProcessResult windows =
        runCommand(underWine(args), c.input, TVX_SOURCE_DIR);
    ProcessResult linux = runTvx(c.args, c.input, TVX_SOURCE_DIR);
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(windows.exitCode, linux.exitCode);
  }
}

TEST(Wine, OffsetsNoFileReachesLeadToNoBytes) {
  // Through the Windows file reader: the member is passed over and the run
  // goes on to its closing prompt, as on Linux.
  TempDir dir;
  for (const NamedFile &file :
       filesWithUnreachableOffsets(D64Builder().diskName("FIRST").bytes())) {
    SCOPED_TRACE(file.name);
    dir.write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    ProcessResult windows =
        runCommand(underWine({TvxExe, file.name, "/C"}), KeepGoing, dir.path());
    ProcessResult linux = runTvx({file.name, "/C"}, KeepGoing, dir.path());
    EXPECT_EQ(windows.exitCode, 0) << windows.out;
    EXPECT_EQ(windows.out, linux.out);
  }
}

TEST(Wine, WhatIsNoImageFileFailsLikeAMissingOne) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("folder.d64"));
  // A folder does not open; NUL.D64 is the null device to Windows.
  for (const char *name : {"folder", "nul", "missing"}) {
    SCOPED_TRACE(name);
    ProcessResult r = runCommand(underWine({TvxExe, name}), "", dir.path());
    EXPECT_EQ(r.out, NotFoundText);
    EXPECT_EQ(r.exitCode, 1);
  }
}

struct ConsoleRun {
  ProcessResult result;
  std::string screen;
};

ConsoleRun onConsole(const std::string &scenario,
                     const std::vector<std::string> &args,
                     const std::string &cwd) {
  PtySession::Options options;
  options.command = underWine({DriverExe, scenario, TvxExe});
  options.command.insert(options.command.end(), args.begin(), args.end());
  options.cwd = cwd;
  PtySession pty(options);
  ConsoleRun run;
  run.result = pty.finish();
  run.screen = screenText(run.result.out);
  return run;
}

TEST(Wine, ConsoleInputRecords) {
  struct Case {
    const char *scenario;
    unsigned files;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  } cases[] = {
      {"left", 2, {"Press any mouse button to close"}, {}},
      {"right", 2, {"Press any mouse button to close"}, {}},
      {"middle", 2, {"Press any mouse button to close"}, {}},
      // Keys, the wheel and moves do not end the closing wait.
      {"not-buttons", 2, {"Press any mouse button to close"}, {}},
      {"escape-first",
       2,
       {"0 \"CONSOLE         \" 00 2A"},
       {"FILE1", "BLOCKS FREE"}},
      // The key's release is no key: one check takes the key, the next
      // the Escape.
      {"key-then-escape", 20, {"\"FILE8\""}, {"\"FILE9\"", "BLOCKS FREE"}},
      {"page", 30, {"-- More --", "\"FILE30\"", "664 BLOCKS FREE"}, {}},
      // Ctrl-C at the page stop: the input mode is put back all the same.
      {"ctrl-c", 30, {"-- More --"}, {"\"FILE22\"", "BLOCKS FREE"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scenario);
    TempDir dir;
    D64Builder().diskName("CONSOLE").addFiles(c.files).writeTo(
        dir.file("t.d64"));
    ConsoleRun run = onConsole(c.scenario, {"t"}, dir.path());
    // The driver has checked the exit status and the input mode afterwards.
    EXPECT_NE(run.screen.find("driver: ok"), std::string::npos) << run.screen;
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_NE(run.screen.find("Disk image T.D64"), std::string::npos);
    for (const std::string &text : c.shown)
      EXPECT_NE(run.screen.find(text), std::string::npos) << text;
    for (const std::string &text : c.notShown)
      EXPECT_EQ(run.screen.find(text), std::string::npos) << text;
  }
}

TEST(Wine, ImageDroppedOnTvxInExplorer) {
  // Explorer hands the whole path over as one quoted argument.
  const char *prefix = std::getenv("WINEPREFIX");
  ASSERT_NE(prefix, nullptr);
  std::filesystem::path folder =
      std::filesystem::path(prefix) / "drive_c/users/Ann Lee/Downloads/ann.lee";
  std::filesystem::create_directories(folder);
  D64Builder().diskName("DROPPED").addFiles(3).writeTo(folder /
                                                       "Game Disk V1.2.d64");
  TempDir dir;
  ConsoleRun run = onConsole(
      "drop", {"C:\\Users\\Ann Lee\\Downloads\\ann.lee\\Game Disk V1.2.d64"},
      dir.path());
  std::filesystem::remove_all(std::filesystem::path(prefix) /
                              "drive_c/users/Ann Lee");
  EXPECT_NE(run.screen.find("driver: ok"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("Disk image C:\\USERS\\ANN "
                            "LEE\\DOWNLOADS\\ANN.LEE\\GAME DISK V1.2.D64"),
            std::string::npos);
  EXPECT_NE(run.screen.find("0 \"DROPPED         \" 00 2A"), std::string::npos);
  EXPECT_NE(run.screen.find("Press any mouse button to close"),
            std::string::npos);
}

} // namespace
} // namespace tvx::test

namespace tvx::test {
namespace {

std::string windowsPath(const std::string &path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

TEST(Wine, AloneOnItsConsoleTheMessageWaitsForAClick) {
  // make test-windows runs these tests under xvfb-run.
  ASSERT_NE(std::getenv("DISPLAY"), nullptr)
      << "a console of its own needs an X display under wine";
  struct Case {
    const char *what;
    bool alone;
    std::string tail;     // the command line after tvx.exe
    std::string expected; // what shows before the prompt, rows split by |
    int status;
  } cases[] = {
      {"usage, alone", true, "",
       "Tavlex Image directory viewer V1.4|Usage: tvx <imagename> <switch>", 0},
      {"missing image, alone", true, "nosuch", "File not found", 1},
      // In a shell's console nothing changes: no prompt, no wait.
      {"usage, shared", false, "", "", 0},
      {"missing image, shared", false, "nosuch", "", 1},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ProcessResult r = runCommand(
        underWine({DriverExe, c.alone ? "alone" : "shared", c.expected,
                   std::to_string(c.status), windowsPath(TvxExe), c.tail}),
        "", dir.path());
    EXPECT_NE(r.out.find("driver: ok"), std::string::npos) << r.out;
  }
  // Alone on its console but with its output in a file: the text goes to
  // the file and nothing waits, as with any redirected output.
  ProcessResult r = runCommand(
      underWine({DriverExe, "alone-into", windowsPath(dir.file("out.txt")),
                 "File not found", "1", windowsPath(TvxExe), "nosuch"}),
      "", dir.path());
  EXPECT_NE(r.out.find("driver: ok"), std::string::npos) << r.out;
}

TEST(Wine, CommandLinesAsTvxReceivesThem) {
  // The same table of lines as the splitter's, run by tvx.exe itself: the
  // name it opened shows after "Disk image ".
  TempDir dir;
  std::filesystem::create_directories(dir.file("Ann Lee/ann.lee"));
  D64Builder().writeTo(dir.file("Ann Lee/ann.lee/Game Disk V1.2.d64"));
  D64Builder().writeTo(dir.file("a b.d64"));
  const std::string dropped = windowsPath(dir.path()) + "\\Ann Lee\\ann.lee";
  struct Case {
    std::string tail;
    std::string shown;
  } cases[] = {
      {"\"" + dropped + "\\Game Disk V1.2.d64\"",
       "Disk image " + dropped + "\\GAME DISK V1.2.D64"},
      {"\"a b\".d64", "Disk image A B.D64"},
      {"a\" \"b.d64", "Disk image A B.D64"},
      {"\"a b.d64", "Disk image A B.D64"},
      {"\"\" \"a b.d64\"", "Disk image A B.D64"},
      {"\"\"", "Usage: tvx <imagename> <switch>"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.tail);
    // Upper case, as the rules make it; the Windows path of the folder is
    // upper-cased as well.
    for (char &ch : c.shown)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ProcessResult r =
        runCommand(underWine({DriverExe, "line", windowsPath(TvxExe), c.tail}),
                   KeepGoing, dir.path());
    std::string out = r.out;
    for (char &ch : out)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(out.find(c.shown + "\r\n"), std::string::npos) << r.out;
  }
}

} // namespace
} // namespace tvx::test
