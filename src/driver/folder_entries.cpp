// A folder's names: searched one by one where they are few, and where they
// are many sorted by their lower case and narrowed a character at a time.
#include "driver/folder_entries.h"

#include "base/ascii.h"

#include <algorithm>

namespace tvx {
namespace {

/// Up to this many names, a name is looked for by comparing it with each:
/// cheaper than sorting them first.
constexpr std::size_t FewNames = 64;

/// A lower-case name's character at `depth`; -1 where the name ends before
/// it, so that a name sorts before those it begins.
int keyAt(std::string_view name, std::size_t depth) {
  return depth < name.size() ? static_cast<unsigned char>(name[depth]) : -1;
}

int keyOf(char c) { return static_cast<unsigned char>(asciiLower(c)); }

/// Whether `name` starts with `text`, letter case aside.
bool startsLike(std::string_view name, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (asciiLower(name[i]) != asciiLower(text[i]))
      return false;
  return true;
}

} // namespace

namespace {

/// The names of a listing, each ended by a NUL.
std::vector<std::string_view> split(std::string_view all) {
  std::vector<std::string_view> names;
  names.reserve(
      static_cast<std::size_t>(std::count(all.begin(), all.end(), '\0') + 1));
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\0', start);
    if (end == std::string_view::npos)
      end = all.size();
    names.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

} // namespace

FolderEntries::FolderEntries(std::string_view names) : asRead_(split(names)) {
  for (std::string_view name : asRead_)
    lengths_.set(std::min(name.size(), LongestName));
  if (asRead_.size() <= FewNames)
    return;
  // Lowered once, so that sorting and every narrowing compare bytes alone.
  lowered_.assign(names);
  for (char &c : lowered_)
    c = asciiLower(c);
  sorted_ = split(lowered_);
  // As unsigned bytes, shorter first where one begins the other.
  std::sort(sorted_.begin(), sorted_.end());
}

bool FolderEntries::contains(std::string_view text, std::size_t from,
                             std::size_t to, std::string_view suffix,
                             Walk &walk) const {
  std::string_view part = text.substr(from, to - from);
  if (!lengths_.test(std::min(part.size() + suffix.size(), LongestName)))
    return false;
  if (sorted_.empty()) {
    // Each name of a length of its own is compared with a few texts at
    // most, so this too grows with the text and not with its square.
    for (std::string_view name : asRead_)
      if (name.size() == part.size() + suffix.size() &&
          startsLike(name, part) &&
          startsLike(name.substr(part.size()), suffix))
        return true;
    return false;
  }
  if (walk.empty())
    walk.push_back({0, sorted_.size(), 0});
  while (walk.size() <= part.size()) {
    // Past the names it is no part of, the text finds none.
    if (walk.back().first == walk.back().last)
      return false;
    walk.push_back(narrow(walk.back(), part[walk.size() - 1]));
  }
  Range range = walk[part.size()];
  for (char c : suffix)
    range = narrow(range, c);
  return range.first < range.last && sorted_[range.first].size() == range.depth;
}

std::string_view FolderEntries::best(std::string_view rulesName,
                                     std::string_view typedName) const {
  if (!lengths_.test(std::min(rulesName.size(), LongestName)))
    return {};
  std::string_view typed, first;
  for (std::string_view name : asRead_) {
    if (name.size() != rulesName.size())
      continue;
    if (name == rulesName)
      return name;
    if (name == typedName)
      typed = name;
    else if (equalIgnoringAsciiCase(name, rulesName) &&
             (first.empty() || name < first))
      first = name;
  }
  return typed.empty() ? first : typed;
}

FolderEntries::Range FolderEntries::narrow(Range range, char c) const {
  const int key = keyOf(c);
  auto from = sorted_.begin() + static_cast<std::ptrdiff_t>(range.first);
  auto to = sorted_.begin() + static_cast<std::ptrdiff_t>(range.last);
  // The range shares its first `depth` characters: sorted by the next one.
  auto first = std::partition_point(from, to, [&](std::string_view name) {
    return keyAt(name, range.depth) < key;
  });
  auto last = std::partition_point(first, to, [&](std::string_view name) {
    return keyAt(name, range.depth) == key;
  });
  return {static_cast<std::size_t>(first - sorted_.begin()),
          static_cast<std::size_t>(last - sorted_.begin()), range.depth + 1};
}

} // namespace tvx
