// Reading and analysing the command text.
#include "driver/run_options.h"

#include "support/name_oracle.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::forEachFallbackName;
using test::forEachGzipName;
using test::NameCandidate;

// Pins down how the words of a command line become the image names to open. Each test joins its
// arguments into one text with read, then checks the single name the rules cut from it, the
// fallback or gzip candidates handed one at a time to a callback, or the full list from
// namesToTry. That list is held against oneByOne, which builds the same sequence from the rules
// and the two walks. Names are kept both as typed and in upper case, and both spellings are
// checked.
CommandText read(const std::vector<std::string> &args) {
  return readCommandText(args);
}

// Leaves the ending out, so the default applies and names come out with .D64; tests of other
// endings call parseCommandLine themselves.
RunOptions parse(const std::vector<std::string> &args) {
  return parseCommandLine(read(args));
}

// Arguments are joined by one space; leading spaces go, but a leading tab and a trailing space
// stay. A carriage return or a NUL ends the text, and the argument after the return is lost with
// it. Byte E9, outside ASCII, is the same in both texts.
TEST(ReadCommandText, JoinsSkipsCutsAndUpperCases) {
  CommandText t = read({"  games", "/c", "\xE9x"});
  EXPECT_EQ(t.rulesText, "GAMES /C \xE9X");
  EXPECT_EQ(t.typedText, "games /c \xE9x");
  EXPECT_EQ(read({"\tgames"}).rulesText, "\tGAMES");
  EXPECT_EQ(read({"games\rjunk", "more"}).rulesText, "GAMES");
  // The length is given because a string built from the bare literal would stop at the NUL and
  // never put the cut to the test.
  EXPECT_EQ(read({std::string("games\0junk", 10)}).typedText, "games");
  EXPECT_EQ(read({"? "}).rulesText, "? ");
  EXPECT_EQ(read({}).rulesText, "");
}

// At most three characters after the dot belong to the name. "games.d64x" loses its x, while
// "games.d6 /c" takes the space as its third character, giving "GAMES.D6 " before the ending is
// added, and the switch still turns paging off.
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
      // A "/C" that starts inside the name's part but reaches past it.
      {{"x.ab/c"}, "X.AB/.D64", false},
      // The first "/C" is path, the second the switch.
      {{"a/cb", "/c"}, "A/CB.D64", false},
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

// The whole text comes first, its /c taken as part of the name and paging left on. The shorter
// parts end at a space, and the /c behind the cut turns paging off for them. A part is tried as it
// stands only if it already has the ending, whatever its case: "Old" has none, so it appears once.
TEST(ForEachFallbackName, LongestPartFirstAsItStandsThenWithTheSuffix) {
  std::vector<std::string> tried;
  forEachFallbackName(
      read({"Old Disks/a.d64", "/c"}), ".D64", [&](const NameCandidate &o) {
        tried.push_back(std::string(o.typedName) +
                        (o.pagingEnabled ? "" : " (no paging)"));
        // False asks for the next candidate, so the walk runs to its end and the list shows the
        // whole order.
        return false;
      });
  EXPECT_EQ(tried, (std::vector<std::string>{
                       "Old Disks/a.d64 /c.D64",
                       "Old Disks/a.d64 (no paging)",
                       "Old Disks/a.d64.D64 (no paging)",
                       "Old.D64 (no paging)",
                   }));
}

TEST(ParseCommandLine, AnotherKindsEndingInPlaceOfD64) {
  struct Case {
    std::vector<std::string> args;
    std::string_view suffix;
    std::string name;
  } cases[] = {
      {{"games"}, ".D71", "GAMES.D71"},
      // So `tvx games.d64` never opens games.d71.
      {{"games.d64"}, ".D71", "GAMES.D64.D71"},
      {{"games.d81"}, ".D81", "GAMES.D81"},
      {{"games", "/c"}, ".ZIP", "GAMES.ZIP"},
      {{"gamesd81"}, ".D81", "GAMESD81"}, // three characters, as for D64
      {{"games.x6"}, ".X64", "GAMES.X6.X64"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.front() + " " + std::string(c.suffix));
    EXPECT_EQ(parseCommandLine(read(c.args), c.suffix).imageName, c.name);
  }
}

TEST(ForEachFallbackName, AnotherKindsEndingAsItStandsThenAppended) {
  std::vector<std::string> tried;
  forEachFallbackName(read({"my disk.d81"}), ".D81",
                      [&](const NameCandidate &o) {
                        tried.push_back(std::string(o.imageName));
                        return false;
                      });
  EXPECT_EQ(tried, (std::vector<std::string>{"MY DISK.D81", "MY DISK.D81.D81",
                                             "MY.D81"}));
}

// The whole text ends in /c and "old" has no .gz, so only the part between them is left; no ending
// is added to it.
TEST(ForEachGzipName, PartsThatEndInGzAsTheyStand) {
  std::vector<std::string> tried;
  forEachGzipName(read({"old disks/games.d64.gz", "/c"}),
                  [&](const NameCandidate &o) {
                    tried.push_back(std::string(o.typedName) +
                                    (o.pagingEnabled ? "" : " (no paging)"));
                    return false;
                  });
  EXPECT_EQ(tried,
            (std::vector<std::string>{"old disks/games.d64.gz (no paging)"}));
}

/// The names the rules and the fallback give, one by one in their order,
/// the rules' name of each ending not tried twice; packed, each of them
/// with ".GZ" after it.
std::vector<std::string> oneByOne(const CommandText &command) {
  std::vector<std::string> names;
  // One ending's turn: the rules' name, then the fallback names. A fallback name equal to the
  // rules' name is left out, compared in upper case and without regard to paging; for "games" both
  // give GAMES.D64, which is listed once. Names from other endings are not compared.
  auto round = [&](std::string_view suffix, std::string_view packing = {}) {
    RunOptions rules = parseCommandLine(command, suffix);
    names.push_back(rules.typedName + std::string(packing) +
                    (rules.pagingEnabled ? "" : " (no paging)"));
    forEachFallbackName(command, suffix, [&](const NameCandidate &part) {
      if (part.imageName != rules.imageName)
        names.push_back(std::string(part.typedName) + std::string(packing) +
                        (part.pagingEnabled ? "" : " (no paging)"));
      return false;
    });
  };
  for (std::string_view suffix : ImageSuffixes)
    round(suffix);
  // Names already ending in .gz come after every plain image name and before any that has .GZ
  // added.
  forEachGzipName(command, [&](const NameCandidate &part) {
    names.push_back(std::string(part.typedName) +
                    (part.pagingEnabled ? "" : " (no paging)"));
    return false;
  });
  for (std::string_view suffix : ImageSuffixes)
    round(suffix, ".GZ");
  for (std::string_view suffix : LastEndings)
    round(suffix);
  return names;
}

TEST(NamesToTry, EveryNameOfEveryEndingInTheOrderOfTheRules) {
  const std::vector<std::vector<std::string>> texts = {
      {"games"},
      {"games.d82"},
      {"Games.D64", "/c"},
      {"my disks/games", "/c"},
      {"a.prg.d64"},
      {"Old Disks/a.d64", "/c"},
      {"x y z.d81.gz"},
      {"disks/"},
      {"chris/games", "x"},
  };
  for (const std::vector<std::string> &args : texts) {
    CommandText command = read(args);
    SCOPED_TRACE(command.typedText);
    std::vector<std::string> shaped;
    // A shape holds only how much of the typed text to keep, what to add and whether to page, so
    // the name is put together here: length 5 of "games" with ".D64" gives "games.D64".
    for (const NameShape &name : namesToTry(command))
      shaped.push_back(command.typedText.substr(0, name.length) +
                       std::string(name.suffix) +
                       (name.pagingEnabled ? "" : " (no paging)"));
    EXPECT_EQ(shaped, oneByOne(command));
  }
  // The first is the rules' name with a D64's ending.
  EXPECT_EQ(namesToTry(read({"games"})).front(), (NameShape{5, ".D64", true}));
}

TEST(ParseCommandLine, TypedSpellingFollowsTheSameCut) {
  // The x is cut from both spellings, but the typed one keeps its own case, while an ending that
  // is added stays in capitals.
  RunOptions options = parse({"Disks/Games.d64x"});
  EXPECT_EQ(options.imageName, "DISKS/GAMES.D64");
  EXPECT_EQ(options.typedName, "Disks/Games.d64");
  EXPECT_EQ(parse({"games"}).typedName, "games.D64");
}

} // namespace
} // namespace tvx
