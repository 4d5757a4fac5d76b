// Case-insensitive path resolution and the read-only open.
#include "driver/open_image.h"

#include "driver/run_failure.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tvx {
namespace {

constexpr char Separator = '/';

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find(Separator, start);
    parts.emplace_back(path.substr(start, end - start));
    if (end == std::string_view::npos)
      return parts;
    start = end + 1;
  }
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

bool exists(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

/// The entry of `directory` that stands for `exact` (typed as `typed`).
std::string matchComponent(const std::string &directory,
                           const std::string &exact,
                           const std::string &typed) {
  std::string candidate = directory.empty() ? exact : directory + exact;
  if (exists(candidate))
    return exact;
  DIR *dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir)
    return exact;
  std::vector<std::string> matches;
  while (const dirent *entry = ::readdir(dir)) {
    if (equalIgnoringAsciiCase(entry->d_name, exact))
      matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty())
    return exact;
  if (std::find(matches.begin(), matches.end(), typed) != matches.end())
    return typed;
  return *std::min_element(matches.begin(), matches.end());
}

} // namespace

std::string findImagePath(const RunOptions &options) {
  std::vector<std::string> exact = splitPath(options.imageName);
  std::vector<std::string> typed = splitPath(options.typedName);
  // Upper-casing touches only letters, so both spellings split alike.
  if (typed.size() != exact.size())
    typed = exact;
  std::string path;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    const std::string &part = exact[i];
    if (part.empty() || part == "." || part == "..")
      path += part;
    else
      path += matchComponent(path, part, typed[i]);
    if (i + 1 < exact.size())
      path.push_back(Separator);
  }
  return path;
}

DiskImage openImage(const RunOptions &options) {
  std::string path = findImagePath(options);
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw RunFailure("cannot open the image");
  auto source = std::make_unique<FileImageSource>(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
    throw RunFailure("the image is not a file");
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    throw RunFailure("cannot set up the image");
  return DiskImage(std::move(source));
}

} // namespace tvx
