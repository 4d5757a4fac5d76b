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
  /// Room for names of this many bytes in all, to begin with.
  explicit FolderEntries(std::size_t room);
  // Its names are views of its own buffer: it stays where it was made.
  FolderEntries(const FolderEntries &) = delete;
  FolderEntries &operator=(const FolderEntries &) = delete;

  /// Adds a name, in the order the folder reads; before `finish`.
  void add(std::string_view name);
  /// Makes the names ready to be looked up, once all are added.
  void finish();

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
  /// The name whose length byte is at `at` in names_.
  std::string_view nameAt(std::size_t at) const {
    return {names_.data() + at + 1, lengthAt(at)};
  }
  std::size_t lengthAt(std::size_t at) const {
    return static_cast<unsigned char>(names_[at]);
  }
  /// Each name in the order read, given to `visit` until it says true;
  /// whether one did.
  template <class Visit> bool anyName(Visit visit) const {
    for (std::size_t at = 0; at < names_.size(); at += 1 + lengthAt(at))
      if (visit(nameAt(at)))
        return true;
    return false;
  }

  // The longest a name can be, and so the most its length byte holds.
  static constexpr std::size_t LongestName = 255;
  // Every name after a byte of its length, in the order read: one
  // allocation for a folder, not one for each name.
  std::string names_;
  std::size_t count_ = 0;
  // The lengths the names have: most names looked for have none of them.
  std::bitset<LongestName + 1> lengths_;
  // Where they are many, a table of their lower case's hashes: each slot
  // the hash and the place of its name's length byte plus one, 0 where
  // empty. Built in one pass, whatever the folder's size.
  std::vector<std::uint32_t> hashes_; // their low half
  std::vector<std::uint32_t> places_;
};

} // namespace tvx
