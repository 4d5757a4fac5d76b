// Command-text rules: help words, "/C", the name cut and ".D64" completion.
#include "driver/run_options.h"

#include "console/console_output.h"

#include <algorithm>
#include <array>

namespace tvx {
namespace {

constexpr char Blank = ' ';
constexpr char Dot = '.';
constexpr std::size_t ExtensionLength = 3;
constexpr std::string_view ImageSuffix = ".D64";
constexpr std::string_view NoPagingSwitch = "/C";
constexpr std::array<std::string_view, 7> HelpWords = {
    "-H", "/H", "/?", "-?", "?", "--HELP", "--VERSION"};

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

/// How many leading characters of `rules` the cutting rules take the name
/// from, and whether ".D64" follows them because a blank cut the name.
struct Cut {
  std::size_t length;
  bool blankCut;
};

Cut cutOf(std::string_view rules) {
  if (std::size_t dot = extensionDot(rules); dot != std::string_view::npos)
    return {std::min(rules.size(), dot + 1 + ExtensionLength), false};
  if (std::size_t blank = rules.find(Blank); blank != std::string_view::npos)
    return {blank, true};
  return {rules.size(), false};
}

std::string cutName(const Cut &cut, std::string_view text) {
  std::string name(text.substr(0, cut.length));
  if (cut.blankCut)
    name.append(ImageSuffix);
  return name;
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
  Cut cut = cutOf(command.text);
  std::string name = cutName(cut, command.text);
  for (std::string_view word : HelpWords)
    options.helpRequested |= name == word;
  options.helpRequested |= name.empty();
  if (options.helpRequested)
    return options;
  std::string typed = cutName(cut, command.asTyped);
  if (needsSuffix(name)) {
    name.append(ImageSuffix);
    typed.append(ImageSuffix);
  }
  options.imageName = std::move(name);
  options.typedName = std::move(typed);
  options.nameSourceLength = cut.length;
  options.pagingEnabled = pagingFor(command.text, cut.length);
  return options;
}

namespace {

/// Paging is off when any "/C" reaches past the name's source, which the
/// last one does whenever any does.
bool pagingForLastSwitch(std::size_t lastSwitch, std::size_t nameSourceLength) {
  return lastSwitch == std::string_view::npos ||
         lastSwitch + NoPagingSwitch.size() <= nameSourceLength;
}

} // namespace

bool pagingFor(std::string_view text, std::size_t nameSourceLength) {
  return pagingForLastSwitch(text.rfind(NoPagingSwitch), nameSourceLength);
}

bool forEachFallbackName(
    const CommandText &command,
    const std::function<bool(const RunOptions &)> &tryName) {
  const std::string &text = command.text;
  const std::size_t lastSwitch = text.rfind(NoPagingSwitch);
  // Every part ends before a blank or at the end, longest first.
  for (std::size_t end = text.size() + 1; end-- > 0;) {
    if (end != text.size() && text[end] != Blank)
      continue;
    if (end == 0 || end + ImageSuffix.size() > MaxNameLength)
      continue;
    std::string_view part(text.data(), end);
    std::string_view typed(command.asTyped.data(), end);
    RunOptions options;
    options.nameSourceLength = end;
    options.pagingEnabled = pagingForLastSwitch(lastSwitch, end);
    if (part.ends_with(ImageSuffix)) {
      options.imageName = part;
      options.typedName = typed;
      if (tryName(options))
        return true;
    }
    options.imageName = std::string(part).append(ImageSuffix);
    options.typedName = std::string(typed).append(ImageSuffix);
    if (tryName(options))
      return true;
  }
  return false;
}

void printUsage(ConsoleOutput &out) {
  out.writePiece("Tavlex Image directory viewer V" TVX_VERSION);
  out.lineEnd();
  out.writePiece("Usage: tvx <imagename> <switch>");
  out.lineEnd();
}

} // namespace tvx
