// The rules' name first, then every other name in its order, each looked
// for in its folder's listing before anything is opened.
#include "driver/open_image.h"

#include "driver/folder_entries.h"
#include "driver/image_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace tvx {
namespace {

/// Whether a name may be there, from its folder's listing: each folder
/// that a name is looked for in is resolved and listed once, and every
/// name in it is answered from that listing, so that trying the names of
/// every kind costs no call of its own and grows with the text's length,
/// never with its square.
class NameSearch {
public:
  NameSearch(const CommandText &command, ImageFileFinder &finder)
      : text_(command.rulesText), typed_(command.typedText), finder_(finder) {
    // Where folders start: at the start of the text and after each "/".
    // On the heap only where they are many, with room there for folders of
    // a dozen characters and more.
    std::size_t count = 0;
    fewStarts_[count++] = {0, NoFolder};
    std::size_t slash = text_.find('/');
    for (; slash != std::string_view::npos && count < fewStarts_.size();
         slash = text_.find('/', slash + 1))
      fewStarts_[count++] = {slash + 1, NoFolder};
    starts_ = std::span<Start>(fewStarts_).first(count);
    if (slash == std::string_view::npos)
      return;
    manyStarts_.reserve(text_.size() / 12 + 2);
    manyStarts_.assign(fewStarts_.begin(), fewStarts_.end());
    for (; slash != std::string_view::npos; slash = text_.find('/', slash + 1))
      manyStarts_.push_back({slash + 1, NoFolder});
    starts_ = manyStarts_;
  }

  /// False where the name's folder is missing or lists no such entry;
  /// true where it does, or cannot be listed.
  bool mayExist(const NameShape &name) {
    if (name.length + name.suffix.size() > MaxNameLength)
      return false;
    Folder &folder = folderOf(name.length);
    return mayHold(folder, folder.start, name.length, name.suffix);
  }

  /// False where no name of the first `length` characters and `added`
  /// more can be there: its folder is missing or has no entry that long.
  bool mayHaveLength(std::size_t length, std::size_t added) {
    if (length + added > MaxNameLength)
      return false;
    Folder &folder = folderOf(length);
    if (std::optional<bool> known = knownOf(folder))
      return *known;
    return folder.view.entries->mayHaveLength(length - folder.start + added);
  }

  /// Opens `rulesName`, typed as `typedName`, whose first `length`
  /// characters are the text's: from its folder's listing where there is
  /// one, so that the folder is not resolved again.
  std::unique_ptr<ByteSource> open(std::size_t length,
                                   std::string_view rulesName,
                                   std::string_view typedName) {
    const Folder &folder = folderOf(length);
    if (folder.view.state != FolderView::State::Listed)
      return finder_.open(rulesName, typedName);
    return finder_.openIn(folder.view, rulesName.substr(folder.start),
                          typedName.substr(folder.start));
  }

private:
  static constexpr std::size_t NoFolder = ~std::size_t{0};

  struct Folder {
    std::size_t start; // in the text, after its "/"
    FolderView view;
    FolderEntries::Walk walk;
  };

  /// What a folder says of every entry it may hold without its listing:
  /// none where it is missing, any where it cannot be listed; nothing where
  /// its listing answers.
  static std::optional<bool> knownOf(const Folder &folder) {
    switch (folder.view.state) {
    case FolderView::State::Missing:
      return false;
    case FolderView::State::Unlisted:
      return true;
    case FolderView::State::Listed:
      break;
    }
    return std::nullopt;
  }

  /// Whether `folder` may hold the entry `text_[from, end)` + `suffix`:
  /// not where it is missing, and where it cannot be listed it may.
  bool mayHold(Folder &folder, std::size_t from, std::size_t end,
               std::string_view suffix) {
    if (std::optional<bool> known = knownOf(folder))
      return *known;
    const FolderEntries &entries = *folder.view.entries;
    return entries.mayHaveLength(end - from + suffix.size()) &&
           entries.contains(text_, from, end, suffix, folder.walk);
  }

  /// Which folder start a part `length` long lies in: the text up to the
  /// last "/" before its end.
  std::size_t startIndexOf(std::size_t length) const {
    return static_cast<std::size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), length,
                         [](std::size_t end, const Start &start) {
                           return end < start.at;
                         }) -
        starts_.begin() - 1);
  }

  Folder &folderOf(std::size_t length) {
    std::size_t index = startIndexOf(length);
    std::size_t start = starts_[index].at;
    std::size_t &at = starts_[index].folder;
    if (at == NoFolder) {
      FolderView view =
          isMissing(start)
              ? FolderView{FolderView::State::Missing, nullptr, {}}
              : finder_.folder(text_.substr(0, start), typed_.substr(0, start));
      at = folderCount_++;
      if (at < fewFolders_.size())
        fewFolders_[at] = {start, view, {}};
      else
        moreFolders_.push_back({start, view, {}});
    }
    return folderAt(at);
  }

  Folder &folderAt(std::size_t at) {
    return at < fewFolders_.size() ? fewFolders_[at]
                                   : moreFolders_[at - fewFolders_.size()];
  }

  /// Whether the folder that ends at `start` is known to be missing from
  /// the listing of its own folder, where that was looked at already: the
  /// folders of a text's parts are folders of one another.
  bool isMissing(std::size_t start) {
    if (start == 0)
      return false;
    std::size_t end = start - 1; // its "/"
    std::size_t parentIndex = startIndexOf(end);
    std::size_t from = starts_[parentIndex].at;
    std::size_t parent = starts_[parentIndex].folder;
    std::string_view name = text_.substr(from, end - from);
    // These stand for no entry of their own; the finder knows them.
    if (name.empty() || name == "." || name == ".." || parent == NoFolder)
      return false;
    return !mayHold(folderAt(parent), from, end, {});
  }

  std::string_view text_;
  std::string_view typed_;
  ImageFileFinder &finder_;
  /// Where a folder starts in the text, and the folder in the folders
  /// once it is looked at.
  struct Start {
    std::size_t at;
    std::size_t folder;
  };
  // Ascending; a text has a few, seldom more than eight.
  std::array<Start, 8> fewStarts_;
  std::vector<Start> manyStarts_;
  std::span<Start> starts_;
  // A name has a folder or two, seldom more.
  std::array<Folder, 2> fewFolders_;
  std::vector<Folder> moreFolders_;
  std::size_t folderCount_ = 0;
};

} // namespace

std::optional<OpenedImage> openImage(const CommandText &command,
                                     const RunOptions &options) {
  ImageFileFinder finder;
  // The rules' name by itself first: it is what opens nearly always, and
  // no folder needs listing for it.
  if (auto source = finder.open(options.imageName, options.typedName))
    return OpenedImage{ImageSet(std::move(source), options.imageName),
                       options.imageName, options.pagingEnabled};
  NameSearch search(command, finder);
  // What the names tried share, reached through one reference: a callback
  // that holds no more than that is kept without an allocation.
  struct Trial {
    const CommandText &command;
    std::string_view triedName;
    NameSearch &search;
    ImageFileFinder &finder;
    std::string rulesName, typedName;
    std::optional<OpenedImage> opened;

    bool tryName(const NameShape &name) {
      // The rules' name was tried already.
      if (name.length + name.suffix.size() == triedName.size() &&
          triedName.substr(name.length) == name.suffix &&
          triedName.substr(0, name.length) ==
              std::string_view(command.rulesText).substr(0, name.length))
        return false;
      if (!search.mayExist(name))
        return false;
      rulesName.assign(command.rulesText, 0, name.length).append(name.suffix);
      typedName.assign(command.typedText, 0, name.length).append(name.suffix);
      // A file found ends the search, whatever it holds; a folder of that
      // name, or one that will not open, does not.
      auto source = search.open(name.length, rulesName, typedName);
      if (source)
        opened.emplace(OpenedImage{ImageSet(std::move(source), rulesName),
                                   rulesName, name.pagingEnabled});
      return opened.has_value();
    }
  } trial{command, options.imageName, search, finder, {}, {}, {}};
  // The rules' name is the first asked of, so its folder is looked at
  // first: the folders of longer parts are found in it.
  forEachNameToTry(
      command, [&trial](const NameShape &name) { return trial.tryName(name); },
      [&search](std::size_t length, std::size_t added) {
        return search.mayHaveLength(length, added);
      });
  return std::move(trial.opened);
}

} // namespace tvx
