// A folder's names, looked up without regard to ASCII letter case for the
// names a command text's leading parts could stand for.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

class FolderEntries {
public:
  /// `names` as a folder reads, each name ended by a NUL; they must outlive
  /// this.
  explicit FolderEntries(std::string_view names);
  // Its names are views of its own copy: it stays where it was made.
  FolderEntries(const FolderEntries &) = delete;
  FolderEntries &operator=(const FolderEntries &) = delete;

  /// What one lookup has walked of its text in this folder, kept from one
  /// name to the next: the hash of each leading part of the text looked at
  /// so far, letter case aside, so that names that are leading parts of one
  /// another cost no more together than the longest does.
  using Walk = std::vector<std::uint64_t>;

  /// Whether an entry is named `text[from, to)` followed by `suffix`,
  /// letter case aside. `walk` holds what the calls before this one for
  /// the same text and `from` have found.
  bool contains(std::string_view text, std::size_t from, std::size_t to,
                std::string_view suffix, Walk &walk) const;

  /// Whether any entry is `length` bytes long: most names looked for are
  /// told apart by that alone.
  bool mayHaveLength(std::size_t length) const {
    return lengths_.test(length < LongestName ? length : LongestName);
  }

  /// The entry that stands for `rulesName`, typed as `typedName`: the name
  /// itself, else the name as typed, else of several that differ only in
  /// case the first in byte order, whatever order the folder reads in.
  std::string_view best(std::string_view rulesName,
                        std::string_view typedName) const;

private:
  /// The names whose lower case hashes to `hash`, each tried by `same`.
  template <class Same> bool anyWithHash(std::uint64_t hash, Same same) const;

  std::vector<std::string_view> asRead_; // views of the listing
  // The lengths the names have, up to the longest a name can be: most
  // names looked for have none of them.
  static constexpr std::size_t LongestName = 255;
  std::bitset<LongestName + 1> lengths_;
  // Where they are many, a table of their lower case's hashes: each slot
  // the hash and the name's place in asRead_ plus one, 0 where empty. Built
  // in one pass, whatever the folder's size.
  std::vector<std::uint32_t> hashes_; // their low half
  std::vector<std::uint32_t> places_;
};

} // namespace tvx
