// Reading and analysing the command text.
#include "driver/run_options.h"

#include "console/console_output.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

RunOptions parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tvx");
  std::vector<const char *> argv;
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  return parseCommandLine(
      readCommandText(static_cast<int>(argv.size()), argv.data()));
}

TEST(ReadCommandText, JoinsSkipsCutsAndUpperCases) {
  const char *argv[] = {"tvx", "  games", "/c", "\xE9x"};
  CommandText t = readCommandText(4, argv);
  EXPECT_EQ(t.text, "GAMES /C \xE9X");
  EXPECT_EQ(t.asTyped, "games /c \xE9x");
  const char *tab[] = {"tvx", "\tgames"};
  EXPECT_EQ(readCommandText(2, tab).text, "\tGAMES");
  const char *cr[] = {"tvx", "games\rjunk", "more"};
  EXPECT_EQ(readCommandText(3, cr).text, "GAMES");
  const char *trailing[] = {"tvx", "? "};
  EXPECT_EQ(readCommandText(2, trailing).text, "? ");
}

TEST(ParseCommandLine, ImageNamesAndPaging) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
    bool paging;
  } cases[] = {
      {{"/?", "/C"}, "/?.D64", false},
      {{"? "}, "?.D64", true},
      {{"/C"}, "/C.D64", true}, // a path, should /C.D64 open
      {{"games"}, "GAMES.D64", true},
      {{"games.d64"}, "GAMES.D64", true},
      {{"GAMES.D64"}, "GAMES.D64", true},
      {{"games", "/c"}, "GAMES.D64", false},
      {{"games", "/c", "/w"}, "GAMES.D64", false},
      {{"Games.D64/c"}, "GAMES.D64", false},
      {{"disk/cb.d64"}, "DISK/CB.D64", true},
      {{"gamesd64"}, "GAMESD64", true},
      {{"games.prg"}, "GAMES.PRG.D64", true},
      {{"games.d64x"}, "GAMES.D64", true},
      {{"games.d6", "/c"}, "GAMES.D6 .D64", false},
      {{"games", "/w"}, "GAMES.D64", true},
      {{"my games.d64"}, "MY GAMES.D64", true},
      {{"./games.d64"}, "./GAMES.D64", true},
      {{"../disks/games"}, "../DISKS/GAMES.D64", true},
      {{"..\\games"}, "..\\GAMES.D64", true},
      {{"disks/./a.b/x"}, "DISKS/./A.B/X.D64", true},
      {{".hidden"}, ".HID.D64", true},
      {{"a..b"}, "A..B.D64", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
    RunOptions options = parse(c.args);
    EXPECT_FALSE(options.helpRequested);
    EXPECT_EQ(options.imageName, c.name);
    EXPECT_EQ(options.pagingEnabled, c.paging);
  }
}

TEST(ForEachFallbackName, LongestPartFirstAsItStandsThenWithTheSuffix) {
  const char *argv[] = {"tvx", "Old Disks/a.d64", "/c"};
  std::vector<std::string> tried;
  forEachFallbackName(readCommandText(3, argv), [&](const RunOptions &o) {
    tried.push_back(o.typedName + (o.pagingEnabled ? "" : " (no paging)"));
    return false;
  });
  EXPECT_EQ(tried, (std::vector<std::string>{
                       "Old Disks/a.d64 /c.D64",
                       "Old Disks/a.d64 (no paging)",
                       "Old Disks/a.d64.D64 (no paging)",
                       "Old.D64 (no paging)",
                   }));
}

TEST(ParseCommandLine, TypedSpellingFollowsTheSameCut) {
  RunOptions options = parse({"Disks/Games.d64x"});
  EXPECT_EQ(options.imageName, "DISKS/GAMES.D64");
  EXPECT_EQ(options.typedName, "Disks/Games.d64");
  EXPECT_EQ(parse({"games"}).typedName, "games.D64");
}

TEST(PrintUsage, TwoLines) {
  StringConsoleOutput out;
  printUsage(out);
  EXPECT_EQ(out.text(), "Tavlex Image directory viewer V1.4\r\n"
                        "Usage: tvx <imagename> <switch>\r\n");
}

} // namespace
} // namespace tvx
