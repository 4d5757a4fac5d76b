// Case-insensitive path resolution on a POSIX file system, the read-only
// open, and positioned reads.
#include "driver/image_file.h"

#include "base/ascii.h"
#include "base/posix/system_calls.h"
#include "base/run_failure.h"
#include "console/posix/system_facts.h"
#include "driver/folder_entries.h"
#include "driver/run_options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tvx {
namespace {

constexpr char Separator = '/';

/// An open file read with positioned reads; it owns the descriptor.
class FileByteSource final : public ByteSource {
public:
  explicit FileByteSource(int fd) : fd_(fd) {}
  ~FileByteSource() override {
    if (fd_ >= 0)
      sys::close(fd_);
  }
  FileByteSource(const FileByteSource &) = delete;
  FileByteSource &operator=(const FileByteSource &) = delete;

  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    // An offset no file reaches gives no bytes, never a failure.
    out = out.first(withinAnyFile(offset, out.size()));
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = sys::retryInterrupted([&] {
        return sys::pread(fd_, out.data() + done, out.size() - done,
                          static_cast<off_t>(offset + done));
      });
      if (n == 0)
        break; // end of file: the caller fills with zeros
      if (n < 0)
        throw RunFailure("read from the image failed");
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  /// Asked of the system once: the file is only ever read.
  std::uint64_t size() override {
    if (!size_)
      size_ = askSize();
    return *size_;
  }

  std::uint64_t askSize() {
    struct stat st;
    if (sys::retryInterrupted([&] { return sys::fstat(fd_, &st); }) != 0)
      throw RunFailure("the image's size is unknown");
    if (S_ISREG(st.st_mode))
      return static_cast<std::uint64_t>(st.st_size);
    // A block device tells its size by where its end is.
    off_t end = sys::lseek(fd_, 0, SEEK_END);
    if (end < 0)
      throw RunFailure("the image's size is unknown");
    return static_cast<std::uint64_t>(end);
  }

  void close() override {
    int fd = fd_;
    fd_ = -1;
    // Never retried: after an interrupted close the descriptor is gone on
    // the systems tvx runs on, and a retry could close another one.
    if (sys::close(fd) != 0 && errno != EINTR)
      throw RunFailure("closing the image failed");
  }

private:
  int fd_;
  std::optional<std::uint64_t> size_;
};

} // namespace

struct ImageFileFinder::Cache {
  /// One component as it was found: the entry's host name (a view of the
  /// name looked up or of the folder's cached listing), and whether there
  /// is such an entry at all (below one that is missing nothing is).
  struct Match {
    std::string_view name;
    bool found;
  };

  /// The folders of the last name resolved, as a chain from the start:
  /// names tried for one command text share their leading folders, so each
  /// folder is looked up once, however many names are tried and however
  /// long they are.
  struct Level {
    std::size_t keyEnd;  // in rulesKey and typedKey, after the "/"
    std::size_t hostEnd; // in hostPath, after the "/"
    bool found;
  };
  std::string rulesKey;
  std::string typedKey;
  std::string hostPath;
  std::vector<Level> levels;
  std::size_t lookups = 0;
  std::string scratch;  // a path being tried, its room kept between tries
  std::string resolved; // the last name resolved

  bool exists(const std::string &folder, std::string_view name) {
    scratch.assign(folder).append(name);
    struct stat st;
    return sys::retryInterrupted(
               [&] { return sys::lstat(scratch.c_str(), &st); }) == 0;
  }
  // Folder listings by their host path, with room for a few dozen names
  // at the start; none where a folder may be entered but not listed. Only
  // folders that exist are listed.
  static constexpr std::size_t ListingRoom = 1000;
  using Listings =
      std::map<std::string, std::optional<FolderEntries>, std::less<>>;
  Listings listings;

  /// The entries of `folder`, read the first time they are asked for; none
  /// where the folder may be entered but not listed.
  const FolderEntries *listing(const std::string &folder) {
    auto at = listingOf(folder);
    return at->second ? &*at->second : nullptr;
  }

  /// The listing of `folder` by its path, read the first time it is asked
  /// for.
  Listings::iterator listingOf(const std::string &folder) {
    auto at = listings.find(folder);
    if (at != listings.end())
      return at;
    at = listings.try_emplace(folder).first;
    // A folder read only in part is not listed: a name it holds could be
    // missing from what was read.
    FolderEntries &entries = at->second.emplace(ListingRoom);
    if (system_facts::listFolder(
            folder.empty() ? "." : folder.c_str(),
            [](void *context, std::string_view name) {
              static_cast<FolderEntries *>(context)->add(name);
            },
            &entries))
      entries.finish();
    else
      at->second.reset();
    return at;
  }

  /// The entry of `folder` (a host path ending in "/", or empty) that
  /// stands for `rulesName`, typed as `typedName`.
  Match match(const std::string &folder, std::string_view rulesName,
              std::string_view typedName) {
    ++lookups;
    if (rulesName.empty() || rulesName == "." || rulesName == "..")
      return {rulesName, true};
    // Longer than any name can be: there is nothing to look up or open.
    if (rulesName.size() > NAME_MAX)
      return {rulesName, false};
    // A folder listed once answers every later name from its listing: the
    // names of every kind's ending cost no call of their own.
    auto listed = listings.find(folder);
    if (listed == listings.end() || !listed->second) {
      if (exists(folder, rulesName))
        return {rulesName, true};
      // Direct, before listing: a folder may be entered but not listed.
      if (typedName != rulesName && exists(folder, typedName))
        return {typedName, true};
    }
    if (const FolderEntries *entries = listing(folder)) {
      std::string_view found = entries->best(rulesName, typedName);
      if (!found.empty())
        return {found, true};
    }
    return {rulesName, false};
  }

  /// Keeps the levels that `rules` and `typed` begin with and drops the
  /// rest; the host path then ends after the last level kept.
  void keepCommonLevels(std::string_view rules, std::string_view typed) {
    // The names tried come longest first, so the new folders are mostly a
    // prefix of the old ones: one comparison of the whole, then the
    // character-wise search only where they part.
    auto common = [](std::string_view a, std::string_view b) {
      std::size_t n = std::min(a.size(), b.size());
      if (a.substr(0, n) == b.substr(0, n))
        return n;
      return static_cast<std::size_t>(
          std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n),
                        b.begin())
              .first -
          a.begin());
    };
    std::size_t shared =
        std::min(common(rulesKey, rules), common(typedKey, typed));
    while (!levels.empty() && levels.back().keyEnd > shared)
      levels.pop_back();
    std::size_t keyEnd = levels.empty() ? 0 : levels.back().keyEnd;
    rulesKey.resize(keyEnd);
    typedKey.resize(keyEnd);
    hostPath.resize(levels.empty() ? 0 : levels.back().hostEnd);
  }

  /// Resolves the folders of a path that ends in "/" (or is empty) into
  /// the levels and `hostPath`; whether they are all there.
  bool resolveFolders(std::string_view rulesFolder,
                      std::string_view typedFolder) {
    keepCommonLevels(rulesFolder, typedFolder);
    for (std::size_t start = rulesKey.size(); start < rulesFolder.size();) {
      std::size_t end = rulesFolder.find(Separator, start);
      addLevel(rulesFolder.substr(start, end - start),
               typedFolder.substr(start, end - start));
      start = end + 1;
    }
    return levels.empty() || levels.back().found;
  }

  /// Resolves a whole name into `resolved`; whether an entry of that name
  /// was found, so that the name may open.
  bool resolve(std::string_view rulesName, std::string_view typedName) {
    // Upper-casing touches only letters, so both spellings split alike.
    if (typedName.size() != rulesName.size())
      typedName = rulesName;
    std::size_t folderEnd = rulesName.rfind(Separator) + 1; // 0 when none
    bool reachable = resolveFolders(rulesName.substr(0, folderEnd),
                                    typedName.substr(0, folderEnd));
    std::string_view rulesLast = rulesName.substr(folderEnd);
    Match last = reachable
                     ? match(hostPath, rulesLast, typedName.substr(folderEnd))
                     : Match{rulesLast, false};
    resolved.assign(hostPath).append(last.name);
    return last.found;
  }

  FolderView folder(std::string_view rulesFolder,
                    std::string_view typedFolder) {
    if (typedFolder.size() != rulesFolder.size())
      typedFolder = rulesFolder;
    if (!resolveFolders(rulesFolder, typedFolder))
      return {FolderView::State::Missing, nullptr, {}};
    auto listed = listingOf(hostPath);
    if (const std::optional<FolderEntries> &entries = listed->second)
      return {FolderView::State::Listed, &*entries, listed->first};
    return {FolderView::State::Unlisted, nullptr, {}};
  }

  /// Adds the folder `rulesPart` (typed `typedPart`) below the last level.
  void addLevel(std::string_view rulesPart, std::string_view typedPart) {
    bool parentFound = levels.empty() || levels.back().found;
    // Below a folder that is missing nothing is there to look up.
    Match m = parentFound ? match(hostPath, rulesPart, typedPart)
                          : Match{rulesPart, false};
    hostPath.append(m.name).push_back(Separator);
    rulesKey.append(rulesPart).push_back(Separator);
    typedKey.append(typedPart).push_back(Separator);
    levels.push_back({rulesKey.size(), hostPath.size(), m.found});
  }
};

ImageFileFinder::ImageFileFinder() : cache_(std::make_unique<Cache>()) {}
ImageFileFinder::~ImageFileFinder() = default;

std::size_t ImageFileFinder::lookups() const { return cache_->lookups; }

std::string ImageFileFinder::resolve(std::string_view rulesName,
                                     std::string_view typedName) {
  cache_->resolve(rulesName, typedName);
  return cache_->resolved;
}

FolderView ImageFileFinder::folder(std::string_view rulesFolder,
                                   std::string_view typedFolder) {
  return cache_->folder(rulesFolder, typedFolder);
}

namespace {

/// Opens `path` read-only, never creating it; null when it is missing,
/// unreadable, or neither a regular file nor a block device.
std::unique_ptr<ByteSource> openPath(const std::string &path) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd = sys::retryInterrupted([&] {
    return sys::open(path.c_str(),
                     O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  });
  if (fd < 0)
    return nullptr;
  auto source = std::make_unique<FileByteSource>(fd);
  struct stat st;
  if (sys::retryInterrupted([&] { return sys::fstat(fd, &st); }) != 0 ||
      !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
    return nullptr;
  int flags = sys::fcntl(fd, F_GETFL);
  if (flags < 0 || sys::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return nullptr;
  return source;
}

} // namespace

std::unique_ptr<ByteSource> ImageFileFinder::open(std::string_view rulesName,
                                                  std::string_view typedName) {
  if (rulesName.size() > MaxNameLength)
    return nullptr;
  // A name that is not there, below a folder that is not there or in one
  // whose entries say so, opens nothing: no call is needed to know it.
  if (!cache_->resolve(rulesName, typedName))
    return nullptr;
  return openPath(cache_->resolved);
}

std::unique_ptr<ByteSource>
ImageFileFinder::openIn(const FolderView &folder, std::string_view rulesLast,
                        std::string_view typedLast) {
  if (folder.state != FolderView::State::Listed)
    return nullptr;
  std::string_view found = folder.entries->best(rulesLast, typedLast);
  if (found.empty())
    return nullptr;
  std::string &path = cache_->resolved;
  path.assign(folder.hostPath).append(found);
  return openPath(path);
}

} // namespace tvx
