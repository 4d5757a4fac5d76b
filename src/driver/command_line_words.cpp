// Splitting a Windows command line by the C runtime's documented rules.
#include "driver/command_line_words.h"

namespace tvx {
namespace {

constexpr char16_t Quote = u'"';
constexpr char16_t Backslash = u'\\';

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

} // namespace

std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  // The program name: a path, so quotes only group and backslashes stay.
  std::u16string name;
  bool quoted = false;
  for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
    if (line[i] == Quote)
      quoted = !quoted;
    else
      name.push_back(line[i]);
  }
  words.push_back(std::move(name));

  for (;;) {
    while (i < line.size() && isBlank(line[i]))
      ++i;
    if (i == line.size())
      return words;
    std::u16string word;
    quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == Backslash) {
        ++backslashes;
        ++i;
      }
      if (i == line.size() || line[i] != Quote) {
        word.append(backslashes, Backslash); // literal, no quote follows
        if (backslashes == 0)
          word.push_back(line[i++]);
        continue;
      }
      word.append(backslashes / 2, Backslash);
      if (backslashes % 2 == 1) {
        word.push_back(Quote); // escaped
        ++i;
      } else if (quoted && i + 1 < line.size() && line[i + 1] == Quote) {
        word.push_back(Quote); // a pair inside a quoted part
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    }
    words.push_back(std::move(word));
  }
}

} // namespace tvx
