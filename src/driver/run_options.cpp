// Command-text rules: help words, "/C", the name cut and the completion
// with an image ending.
#include "driver/run_options.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>

namespace tvx {
namespace {

constexpr char Dot = '.';
constexpr std::size_t ExtensionLength = 3;
constexpr std::string_view NoPagingSwitch = "/C";
constexpr std::array<std::string_view, 7> HelpWords = {
    "-H", "/H", "/?", "-?", "?", "--HELP", "--VERSION"};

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
/// from, and whether the image ending follows them because a blank cut the
/// name.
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

std::string cutName(const Cut &cut, std::string_view text,
                    std::string_view suffix) {
  std::string name(text.substr(0, cut.length));
  if (cut.blankCut)
    name.append(suffix);
  return name;
}

/// Paging for a name taken from the first `nameSourceLength` characters of
/// the text: a "/C" wholly inside them is part of a path, any other is the
/// switch. The last "/C" reaches past the name whenever any does.
bool pagingFor(std::size_t lastSwitch, std::size_t nameSourceLength) {
  return lastSwitch == std::string_view::npos ||
         lastSwitch + NoPagingSwitch.size() <= nameSourceLength;
}

/// Three characters are looked at, not four with the dot.
bool needsSuffix(std::string_view name, std::string_view suffix) {
  std::string_view tail = name.size() > ExtensionLength
                              ? name.substr(name.size() - ExtensionLength)
                              : name;
  return tail != suffix.substr(1);
}

} // namespace

CommandText readCommandText(std::span<const std::string> arguments) {
  std::string joined;
  for (const std::string &argument : arguments) {
    if (&argument != &arguments.front())
      joined.push_back(Blank);
    joined.append(argument);
  }
  std::size_t start = joined.find_first_not_of(Blank);
  if (start == std::string::npos)
    return {};
  std::string typedText = joined.substr(start);
  typedText.resize(std::min(
      typedText.size(), typedText.find_first_of(std::string_view("\r\0", 2))));
  std::string rulesText = typedText;
  for (char &c : rulesText)
    c = asciiUpper(c);
  return {rulesText, typedText};
}

RunOptions parseCommandLine(const CommandText &command,
                            std::string_view suffix) {
  RunOptions options;
  Cut cut = cutOf(command.rulesText);
  std::string name = cutName(cut, command.rulesText, suffix);
  for (std::string_view word : HelpWords)
    options.helpRequested |= name == word;
  options.helpRequested |= name.empty();
  if (options.helpRequested)
    return options;
  std::string typed = cutName(cut, command.typedText, suffix);
  if (needsSuffix(name, suffix)) {
    name.append(suffix);
    typed.append(suffix);
  }
  options.imageName = std::move(name);
  options.typedName = std::move(typed);
  options.pagingEnabled =
      pagingFor(command.rulesText.rfind(NoPagingSwitch), cut.length);
  return options;
}

namespace {

/// Each leading part of the text that ends before a blank or at the end,
/// longest first, with the paging that goes with it; `tryName` returns true
/// to stop at the part it was given.
bool forEachPart(const CommandText &command, std::size_t longestAdded,
                 const std::function<bool(std::string_view, std::string_view,
                                          bool)> &tryPart) {
  const std::string &text = command.rulesText;
  const std::size_t lastSwitch = text.rfind(NoPagingSwitch);
  for (std::size_t end = text.size() + 1; end-- > 0;) {
    if (end != text.size() && text[end] != Blank)
      continue;
    if (end == 0 || end + longestAdded > MaxNameLength)
      continue;
    if (tryPart(std::string_view(text.data(), end),
                std::string_view(command.typedText.data(), end),
                pagingFor(lastSwitch, end)))
      return true;
  }
  return false;
}

} // namespace

bool forEachFallbackName(
    const CommandText &command, std::string_view suffix,
    const std::function<bool(const NameCandidate &)> &tryName) {
  // Reused for every part: trying a name allocates nothing once they hold
  // the longest.
  std::string rulesName, typedName;
  return forEachPart(
      command, suffix.size(),
      [&](std::string_view part, std::string_view typed, bool paging) {
        if (part.ends_with(suffix) && tryName({part, typed, paging}))
          return true;
        rulesName.assign(part).append(suffix);
        typedName.assign(typed).append(suffix);
        return tryName({rulesName, typedName, paging});
      });
}

bool forEachGzipName(
    const CommandText &command,
    const std::function<bool(const NameCandidate &)> &tryName) {
  return forEachPart(
      command, 0,
      [&](std::string_view part, std::string_view typed, bool paging) {
        return part.ends_with(GzipSuffix) && tryName({part, typed, paging});
      });
}

} // namespace tvx
