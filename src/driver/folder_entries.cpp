// A folder's names: searched one by one where they are few, and where they
// are many looked up by the hash of their lower case.
#include "driver/folder_entries.h"

#include "base/ascii.h"

#include <algorithm>

namespace tvx {
namespace {

/// Up to this many names, a name is looked for by comparing it with each:
/// cheaper than sorting them first.
constexpr std::size_t FewNames = 64;

/// A hash of a name one character at a time, so that a leading part's hash
/// leads on to every longer one's. Letters count the same in either case:
/// the bit that tells them apart is set for every byte, and what that makes
/// alike besides is told apart when the names are compared.
constexpr std::uint64_t HashStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t HashFactor = 0x100000001B3ull;
constexpr std::uint8_t CaseBit = 0x20;
constexpr std::uint64_t hashOn(std::uint64_t hash, char c) {
  return (hash ^ (static_cast<unsigned char>(c) | CaseBit)) * HashFactor;
}
std::uint64_t hashOf(std::string_view name) {
  std::uint64_t hash = HashStart;
  for (char c : name)
    hash = hashOn(hash, c);
  return hash;
}

/// Whether `name` starts with `text`, letter case aside.
bool startsLike(std::string_view name, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (asciiLower(name[i]) != asciiLower(text[i]))
      return false;
  return true;
}

} // namespace

FolderEntries::FolderEntries(std::size_t room) { names_.reserve(room); }

void FolderEntries::add(std::string_view name) {
  // No file system's names are longer; one that were could match no name.
  if (name.size() > LongestName)
    return;
  names_.push_back(static_cast<char>(name.size()));
  names_.append(name);
  lengths_.set(name.size());
  ++count_;
}

void FolderEntries::finish() {
  if (count_ <= FewNames)
    return;
  // A third more slots than names, at least, and a power of two.
  std::size_t slots = 1;
  while (3 * slots < 4 * count_)
    slots *= 2;
  hashes_.assign(slots, 0);
  places_.assign(slots, 0);
  anyName([&](std::string_view name) {
    std::uint64_t hash = hashOf(name);
    std::size_t slot = hash & (slots - 1);
    while (places_[slot] != 0)
      slot = (slot + 1) & (slots - 1);
    hashes_[slot] = static_cast<std::uint32_t>(hash);
    // Its length byte's place plus one: where the name starts.
    places_[slot] = static_cast<std::uint32_t>(name.data() - names_.data());
    return false;
  });
}

template <class Same>
bool FolderEntries::anyWithHash(std::uint64_t hash, Same same) const {
  const std::size_t mask = places_.size() - 1;
  for (std::size_t slot = hash & mask; places_[slot] != 0;
       slot = (slot + 1) & mask)
    if (hashes_[slot] == static_cast<std::uint32_t>(hash) &&
        same(nameAt(places_[slot] - 1)))
      return true;
  return false;
}

bool FolderEntries::contains(std::string_view text, std::size_t from,
                             std::size_t to, std::string_view suffix,
                             Walk &walk) const {
  std::string_view part = text.substr(from, to - from);
  if (!lengths_.test(std::min(part.size() + suffix.size(), LongestName)))
    return false;
  // The suffix first: the names tried for one part differ mostly there.
  auto same = [&](std::string_view name) {
    return name.size() == part.size() + suffix.size() &&
           startsLike(name.substr(part.size()), suffix) &&
           startsLike(name, part);
  };
  if (places_.empty()) {
    // Each name of a length of its own is compared with a few texts at
    // most, so this too grows with the text and not with its square.
    return anyName(same);
  }
  // The leading parts' hashes, each worked out once for the text.
  if (walk.empty())
    walk.push_back(HashStart);
  while (walk.size() <= part.size())
    walk.push_back(hashOn(walk.back(), part[walk.size() - 1]));
  std::uint64_t hash = walk[part.size()];
  for (char c : suffix)
    hash = hashOn(hash, c);
  return anyWithHash(hash, same);
}

std::string_view FolderEntries::best(std::string_view rulesName,
                                     std::string_view typedName) const {
  if (!lengths_.test(std::min(rulesName.size(), LongestName)))
    return {};
  std::string_view typed, first;
  std::string_view exact;
  anyName([&](std::string_view name) {
    if (name.size() != rulesName.size())
      return false;
    if (name == rulesName) {
      exact = name;
      return true;
    }
    if (name == typedName)
      typed = name;
    else if (equalIgnoringAsciiCase(name, rulesName) &&
             (first.empty() || name < first))
      first = name;
    return false;
  });
  if (!exact.empty())
    return exact;
  return typed.empty() ? first : typed;
}

} // namespace tvx
