// Parts of the text, longest first, each with its paging.
#include "support/name_oracle.h"

#include <string>
#include <vector>

namespace tvx::test {
namespace {

constexpr std::string_view Switch = "/C";

/// Every part: the whole text, then up to each blank from the last back,
/// with whether paging stays on for it (no "/C" reaching past its end).
template <class TryPart>
bool forEachPart(const CommandText &command, std::size_t added,
                 const TryPart &tryPart) {
  const std::string &text = command.rulesText;
  const std::size_t lastSwitch = text.rfind(Switch);
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] == ' ')
      ends.push_back(i);
  ends.push_back(text.size());
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
    if (*end + added > MaxNameLength)
      continue;
    bool paging =
        lastSwitch == std::string::npos || lastSwitch + Switch.size() <= *end;
    if (tryPart(std::string_view(text).substr(0, *end),
                std::string_view(command.typedText).substr(0, *end), paging))
      return true;
  }
  return false;
}

} // namespace

bool forEachFallbackName(
    const CommandText &command, std::string_view suffix,
    const std::function<bool(const NameCandidate &)> &tryName) {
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
        return part.ends_with(PackingEnding) && tryName({part, typed, paging});
      });
}

} // namespace tvx::test
