// Case-insensitive path resolution on a POSIX file system, the read-only
// open, and positioned reads.
#include "driver/image_file.h"

#include "base/ascii.h"
#include "base/posix/system_calls.h"
#include "base/run_failure.h"
#include "driver/run_options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tvx {
namespace {

constexpr char Separator = '/';

bool exists(const std::string &path) {
  struct stat st;
  return sys::lstat(path.c_str(), &st) == 0;
}

/// An open file read with positioned reads; it owns the descriptor.
class FileImageSource final : public ImageSource {
public:
  explicit FileImageSource(int fd) : fd_(fd) {}
  ~FileImageSource() override {
    if (fd_ >= 0)
      sys::close(fd_);
  }
  FileImageSource(const FileImageSource &) = delete;
  FileImageSource &operator=(const FileImageSource &) = delete;

  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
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
};

} // namespace

struct ImageFileFinder::Cache {
  // Resolved folders by their upper-case spelling, and folder listings by
  // their host path: each is worked out once however many names share it.
  std::map<std::string, std::string, std::less<>> folders;
  std::map<std::string, std::vector<std::string>, std::less<>> listings;

  const std::vector<std::string> &listing(const std::string &folder) {
    auto at = listings.find(folder);
    if (at != listings.end())
      return at->second;
    std::vector<std::string> names;
    if (DIR *dir = sys::opendir(folder.empty() ? "." : folder.c_str())) {
      while (const dirent *entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
      ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return listings.emplace(folder, std::move(names)).first->second;
  }

  /// The entry of `folder` (a host path ending in "/", or empty) that
  /// stands for `rulesName`, typed as `typedName`.
  std::string match(const std::string &folder, std::string_view rulesName,
                    std::string_view typedName) {
    if (rulesName.empty() || rulesName == "." || rulesName == ".." ||
        rulesName.size() > NAME_MAX)
      return std::string(rulesName);
    if (exists(folder + std::string(rulesName)))
      return std::string(rulesName);
    // Direct, before listing: a folder may be entered but not listed.
    if (typedName != rulesName && exists(folder + std::string(typedName)))
      return std::string(typedName);
    for (const std::string &name : listing(folder)) {
      if (equalIgnoringAsciiCase(name, rulesName))
        return name; // the listing is sorted: the first in byte order
    }
    return std::string(rulesName);
  }
};

ImageFileFinder::ImageFileFinder() : cache_(std::make_unique<Cache>()) {}
ImageFileFinder::~ImageFileFinder() = default;

std::string ImageFileFinder::resolve(std::string_view rulesName,
                                     std::string_view typedName) {
  // Upper-casing touches only letters, so both spellings split alike.
  if (typedName.size() != rulesName.size())
    typedName = rulesName;
  std::string path;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = rulesName.find(Separator, start);
    bool last = end == std::string_view::npos;
    std::size_t length = last ? rulesName.size() - start : end - start;
    std::string_view rulesPart = rulesName.substr(start, length);
    std::string_view typedPart = typedName.substr(start, length);
    if (last)
      return path + cache_->match(path, rulesPart, typedPart);
    std::string_view folderKey = rulesName.substr(0, end + 1);
    auto known = cache_->folders.find(folderKey);
    if (known != cache_->folders.end()) {
      path = known->second;
    } else {
      path += cache_->match(path, rulesPart, typedPart);
      path.push_back(Separator);
      cache_->folders.emplace(std::string(folderKey), path);
    }
    start = end + 1;
  }
}

std::unique_ptr<ImageSource> ImageFileFinder::open(std::string_view rulesName,
                                                   std::string_view typedName) {
  if (rulesName.size() > MaxNameLength)
    return nullptr;
  std::string path = resolve(rulesName, typedName);
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd =
      sys::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  auto source = std::make_unique<FileImageSource>(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
    return nullptr;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return nullptr;
  return source;
}

} // namespace tvx
