// The completion script, the manual page and the README name every ending
// the table of kinds holds: a kind added to the table is offered and told
// of everywhere a user looks.
#include "kinds/kind.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tvx {
namespace {

std::string readSource(const char *path) {
  std::ifstream in(std::string(TVX_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string_view> everyEnding() {
  std::vector<std::string_view> all(KindEndings.begin(), KindEndings.end());
  all.insert(all.end(), LastEndings.begin(), LastEndings.end());
  all.push_back(PackingEnding);
  return all;
}

/// How the completion script matches the last part of an ending in any
/// letter case: "[dD]64", "[tT][gG][zZ]".
std::string completionPattern(std::string_view ending) {
  std::string_view last = ending.substr(ending.rfind('.') + 1);
  std::string pattern;
  for (char c : last) {
    if (std::isalpha(static_cast<unsigned char>(c)))
      pattern +=
          std::string("[") +
          static_cast<char>(std::tolower(static_cast<unsigned char>(c))) + c +
          "]";
    else
      pattern += c;
  }
  return pattern;
}

TEST(Endings, EveryOneOfTheTableIsNamedWhereUsersLook) {
  const std::string completion = readSource("packaging/bash-completion/tvx");
  const std::string manual = lower(readSource("man/tvx.1.in"));
  const std::string readme = lower(readSource("README.md"));
  ASSERT_FALSE(completion.empty());
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(readme.empty());
  for (std::string_view ending : everyEnding()) {
    SCOPED_TRACE(ending);
    EXPECT_NE(completion.find(completionPattern(ending)), std::string::npos);
    EXPECT_NE(manual.find(lower(ending)), std::string::npos);
    // Built a piece at a time: GCC 12 warns of a concatenation here.
    std::string quoted(1, '`');
    quoted.append(lower(ending)).push_back('`');
    EXPECT_NE(readme.find(quoted), std::string::npos);
  }
}

} // namespace
} // namespace tvx
