// Command-text rules: help words, "/C", the name cut and ".D64" completion.
#include "driver/run_options.h"

#include "console/console_output.h"

#include <array>

namespace tvx {
namespace {

constexpr char Blank = ' ';
constexpr char Dot = '.';
constexpr std::size_t ExtensionLength = 3;
constexpr std::string_view ImageSuffix = ".D64";
constexpr std::string_view NoPagingSwitch = "/C";
constexpr std::array<std::string_view, 5> HelpWords = {"-H", "/H", "/?", "-?",
                                                       "?"};

char upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

/// The first dot that can start an extension: dots of a "." or ".." path
/// segment ("./", "..\" at the start or after a separator) do not.
std::size_t extensionDot(std::string_view text) {
  std::size_t segmentStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isSeparator(text[i])) {
      segmentStart = i + 1;
      continue;
    }
    if (text[i] != Dot)
      continue;
    std::string_view rest = text.substr(segmentStart);
    bool dotSegment =
        (rest.size() >= 2 && rest[0] == Dot && isSeparator(rest[1])) ||
        (rest.size() >= 3 && rest[0] == Dot && rest[1] == Dot &&
         isSeparator(rest[2]));
    if (!dotSegment)
      return i;
  }
  return std::string_view::npos;
}

/// The name that the cutting rules take from `text`, positions having been
/// found on `rules` (the same text, upper case).
std::string cutName(std::string_view rules, std::string_view text) {
  if (std::size_t dot = extensionDot(rules); dot != std::string_view::npos)
    return std::string(text.substr(0, dot + 1 + ExtensionLength));
  if (std::size_t blank = rules.find(Blank); blank != std::string_view::npos)
    return std::string(text.substr(0, blank)) + std::string(ImageSuffix);
  return std::string(text);
}

bool needsSuffix(std::string_view name) {
  std::string_view tail = name.size() > ExtensionLength
                              ? name.substr(name.size() - ExtensionLength)
                              : name;
  return tail != ImageSuffix.substr(1);
}

} // namespace

CommandText readCommandText(int argc, const char *const *argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      joined.push_back(Blank);
    joined.append(argv[i]);
  }
  std::size_t start = joined.find_first_not_of(Blank);
  if (start == std::string::npos)
    return {};
  std::string asTyped = joined.substr(start);
  asTyped = asTyped.substr(0, asTyped.find_first_of(std::string_view("\r\0", 2)));
  std::string text = asTyped;
  for (char &c : text)
    c = upper(c);
  return {text, asTyped};
}

RunOptions parseCommandLine(const CommandText &command) {
  RunOptions options;
  options.pagingEnabled =
      command.text.find(NoPagingSwitch) == std::string::npos;
  std::string name = cutName(command.text, command.text);
  for (std::string_view word : HelpWords)
    options.helpRequested |= name == word;
  options.helpRequested |= name.empty();
  if (options.helpRequested)
    return options;
  std::string typed = cutName(command.text, command.asTyped);
  if (needsSuffix(name)) {
    name.append(ImageSuffix);
    typed.append(ImageSuffix);
  }
  options.imageName = std::move(name);
  options.typedName = std::move(typed);
  return options;
}

void printUsage(ConsoleOutput &out) {
  out.writePiece("Tavlex Image directory viewer V" TVX_VERSION);
  out.lineEnd();
  out.writePiece("Usage: tvx <imagename> <switch>");
  out.lineEnd();
}

} // namespace tvx
