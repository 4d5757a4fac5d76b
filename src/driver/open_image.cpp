// The rules' name first, then every other name in its order, each looked
// for in its folder's listing before anything is opened.
#include "driver/open_image.h"

#include "driver/folder_entries.h"
#include "driver/image_file.h"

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
      : text_(command.rulesText), typed_(command.typedText), finder_(finder),
        places_(std::min(text_.size(), MaxNameLength) + 1) {
    // Each part's folder: the text up to the last "/" before its end.
    for (std::size_t length = 1; length < places_.size(); ++length)
      places_[length].folderEnd =
          text_[length - 1] == '/' ? length : places_[length - 1].folderEnd;
    // A name has a folder or two, seldom more.
    folders_.reserve(2);
  }

  /// False where the name's folder is missing or lists no such entry;
  /// true where it does, or cannot be listed.
  bool mayExist(const NameShape &name) {
    if (name.length + name.suffix.size() > MaxNameLength)
      return false;
    Folder &folder = folderOf(name.length);
    switch (folder.view.state) {
    case FolderView::State::Missing:
      return false;
    case FolderView::State::Unlisted:
      return true;
    case FolderView::State::Listed:
      break;
    }
    return folder.view.entries->contains(text_, folder.start, name.length,
                                         name.suffix, folder.walk);
  }

private:
  static constexpr std::size_t NoFolder = ~std::size_t{0};

  struct Folder {
    std::size_t start; // in the text, after its "/"
    FolderView view;
    FolderEntries::Walk walk;
  };

  Folder &folderOf(std::size_t length) {
    std::size_t start = places_[length].folderEnd;
    std::size_t &at = places_[start].folder;
    if (at == NoFolder) {
      FolderView view =
          isMissing(start)
              ? FolderView{FolderView::State::Missing, nullptr}
              : finder_.folder(text_.substr(0, start), typed_.substr(0, start));
      at = folders_.size();
      folders_.push_back({start, view, {}});
    }
    return folders_[at];
  }

  /// Whether the folder that ends at `start` is known to be missing from
  /// the listing of its own folder, where that was looked at already: the
  /// folders of a text's parts are folders of one another.
  bool isMissing(std::size_t start) {
    if (start == 0)
      return false;
    std::size_t end = start - 1; // its "/"
    std::size_t from = places_[end].folderEnd;
    std::string_view name = text_.substr(from, end - from);
    // These stand for no entry of their own; the finder knows them.
    if (name.empty() || name == "." || name == ".." ||
        places_[from].folder == NoFolder)
      return false;
    Folder &parent = folders_[places_[from].folder];
    switch (parent.view.state) {
    case FolderView::State::Missing:
      return true;
    case FolderView::State::Unlisted:
      return false;
    case FolderView::State::Listed:
      break;
    }
    return !parent.view.entries->contains(text_, from, end, {}, parent.walk);
  }

  /// By a length of the text: the folder of a part that long, and the
  /// folder that ends there, once it is looked at.
  struct Place {
    std::size_t folderEnd = 0;
    std::size_t folder = NoFolder; // in folders_
  };

  std::string_view text_;
  std::string_view typed_;
  ImageFileFinder &finder_;
  std::vector<Place> places_;
  std::vector<Folder> folders_;
};

} // namespace

std::optional<OpenedImage> openImage(const CommandText &command,
                                     const RunOptions &options) {
  ImageFileFinder finder;
  // The rules' name by itself first: it is what opens nearly always, and
  // no folder needs listing for it.
  if (auto source = finder.open(options.imageName, options.typedName))
    return OpenedImage{ImageSet(std::move(source)), options.imageName,
                       options.pagingEnabled};
  NameSearch search(command, finder);
  std::string rulesName, typedName;
  const std::vector<NameShape> names = namesToTry(command);
  // Its folder first: the rules' name was looked for there already, and
  // the folders of longer parts are found in it.
  search.mayExist(names.front());
  // The first name is the rules' own, tried already.
  for (std::size_t i = 1; i < names.size(); ++i) {
    const NameShape &name = names[i];
    if (!search.mayExist(name))
      continue;
    rulesName.assign(command.rulesText, 0, name.length).append(name.suffix);
    typedName.assign(command.typedText, 0, name.length).append(name.suffix);
    // A file found ends the search, whatever it holds; a folder of that
    // name, or one that will not open, does not.
    if (auto source = finder.open(rulesName, typedName))
      return OpenedImage{ImageSet(std::move(source)), rulesName,
                         name.pagingEnabled};
  }
  return std::nullopt;
}

} // namespace tvx
