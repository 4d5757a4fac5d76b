// Windows command lines split by the C runtime's documented rules.
#include "driver/command_line_words.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Backslashes escape just where a quote follows them: pairs halve, and an odd one left over makes
// the quote a plain character. So a\\\"b gives a\"b, while in a\\\\"b c" the four become two and
// the quote opens a quoted part.
TEST(SplitCommandLine, DocumentedRules) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> words; // after the program name
  } cases[] = {
      // The documentation's own table.
      {uR"(tvx "a b c" d e)", {u"a b c", u"d", u"e"}},
      {uR"(tvx "ab\"c" "\\" d)", {uR"(ab"c)", uR"(\)", u"d"}},
      {uR"(tvx a\\\b d"e f"g h)", {uR"(a\\\b)", u"de fg", u"h"}},
      {uR"(tvx a\\\"b c d)", {uR"(a\"b)", u"c", u"d"}},
      {uR"(tvx a\\\\"b c" d e)", {uR"(a\\b c)", u"d", u"e"}},
      {uR"(tvx a"b"" c d)", {uR"(ab" c d)"}},
      // An image dropped on tvx.exe in Explorer.
      {uR"("C:\Tools\tvx.exe" "C:\Users\Ann Lee\Downloads\ann.lee\Game Disk V1.2.d64")",
       {uR"(C:\Users\Ann Lee\Downloads\ann.lee\Game Disk V1.2.d64)"}},
      {uR"(tvx "")", {u""}},
      {uR"(tvx "" games)", {u"", u"games"}},
      {u"tvx \tgames\t /c  ", {u"games", u"/c"}},
      {uR"(tvx "open to the end)", {u"open to the end"}},
      {uR"(tvx "C:\My Disks\\" x)", {uR"(C:\My Disks\)", u"x"}},
      {uR"(tvx C:\My\ Disks)", {uR"(C:\My\)", u"Disks"}},
      {uR"(tvx \\server\share\games.d64)", {uR"(\\server\share\games.d64)"}},
      {u"tvx", {}},
      {u"", {}},
  };
  for (const Case &c : cases) {
    // Narrowing each UTF-16 unit to a char is enough for a trace, as the lines are ASCII.
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    std::vector<std::u16string> words = splitCommandLine(c.line);
    // Even an empty line must yield a word for the program name; without one, the erase below
    // would be undefined.
    ASSERT_FALSE(words.empty());
    words.erase(words.begin());
    EXPECT_EQ(words, c.words);
  }
}

// Quotes in the program name group blanks and drop out, but backslashes before them are not
// halved: C:\tools\\"x keeps both, where an argument would keep one.
TEST(SplitCommandLine, TheProgramNameKeepsItsBackslashes) {
  struct Case {
    std::u16string line;
    std::u16string name;
  } cases[] = {
      {uR"("C:\Program Files\tvx\tvx.exe" games)",
       uR"(C:\Program Files\tvx\tvx.exe)"},
      {uR"(C:\tvx\tvx.exe games)", uR"(C:\tvx\tvx.exe)"},
      {uR"(C:\a"b c"\tvx.exe)", uR"(C:\ab c\tvx.exe)"},
      {uR"(C:\tools\\"x)", uR"(C:\tools\\x)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(splitCommandLine(c.line).front(), c.name);
}

} // namespace
} // namespace tvx
