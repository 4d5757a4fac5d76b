// Resolving names on a file system that tells case apart, and what the
// read-only open accepts.
#include "driver/image_file.h"

#include "base/posix/system_calls.h"
#include "driver/run_options.h"
#include "support/name_oracle.h"
#include "support/posix/folder_listing_check.h"
#include "support/process.h"

#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {
namespace {

using test::forEachFallbackName;
using test::forEachGzipName;
using test::NameCandidate;

std::string resolve(const std::string &exact, const std::string &typed) {
  return ImageFileFinder().resolve(exact, typed);
}

TEST(ImageFileFinder, MatchesEachComponentWithoutRegardToCase) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("Disks"));
  dir.write("Disks/games.d64", "x");
  // Both ends of the alphabet, so a fold that misses one letter shows.
  dir.write("azAZ.d64", "x");
  std::string base = dir.path() + "/";
  EXPECT_EQ(resolve(base + "DISKS/GAMES.D64", base + "disks/games.D64"),
            base + "Disks/games.d64");
  EXPECT_EQ(resolve(base + "AZAZ.D64", base + "zaza.D64"), base + "azAZ.d64");
}

TEST(ImageFileFinder, ExactThenTypedThenFirstInByteOrder) {
  test::TempDir dir;
  for (const char *name : {"a.d64", "A.d64", "a.D64"})
    dir.write(name, "x");
  std::string base = dir.path() + "/";
  EXPECT_EQ(resolve(base + "A.D64", base + "a.D64"), base + "a.D64");
  EXPECT_EQ(resolve(base + "A.D64", base + "x.D64"),
            base + "A.d64"); // 'A' sorts before 'a'
  dir.write("A.D64", "x");
  EXPECT_EQ(resolve(base + "A.D64", base + "a.D64"), base + "A.D64");
}

TEST(ImageFileFinder, AnExactNameThatIsADanglingLinkStillWins) {
  // The exact spelling is an entry of the folder, dangling or not; it is
  // what opens (and fails), not the file spelled as typed.
  test::TempDir dir;
  dir.write("games.d64", "x");
  std::filesystem::create_symlink("gone.d64", dir.file("GAMES.D64"));
  std::string base = dir.path() + "/";
  EXPECT_EQ(resolve(base + "GAMES.D64", base + "games.d64"),
            base + "GAMES.D64");
  EXPECT_EQ(ImageFileFinder().open(base + "GAMES.D64", base + "games.d64"),
            nullptr);
}

TEST(ImageFileFinder, RelativeAndMissing) {
  test::TempDir dir;
  dir.write("games.d64", "x");
  std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  EXPECT_EQ(resolve("GAMES.D64", "games.D64"), "games.d64");
  EXPECT_EQ(resolve("./GAMES.D64", "./games.D64"), "./games.d64");
  EXPECT_EQ(resolve("NONE/X.D64", "none/x.D64"), "NONE/X.D64");
  // A backslash is part of the name here, not a separator.
  EXPECT_EQ(resolve("..\\GAMES.D64", "..\\games.D64"), "..\\GAMES.D64");
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST(ImageFileFinder, OpensAnEmptyFileThatReadsAsZeros) {
  test::TempDir dir;
  dir.write("E.D64", "");
  std::string path = dir.file("E.D64");
  auto source = ImageFileFinder().open(path, path);
  ASSERT_NE(source, nullptr);
  DiskImage image(std::move(source), D64Layout);
  EXPECT_EQ(image.readSector(HeaderSectorOffset), SectorBytes{});
  image.close();
}

TEST(ImageFileFinder, ReadsAtAnyOffsetPastTheEndGiveNoBytes) {
  // A field can hold an offset that no file reaches, past the operating
  // system's signed ones too: no bytes, never a failure.
  test::TempDir dir;
  dir.write("F.D64", "0123456789");
  std::string path = dir.file("F.D64");
  auto source = ImageFileFinder().open(path, path);
  ASSERT_NE(source, nullptr);
  std::array<std::uint8_t, 16> out{};
  for (std::uint64_t offset :
       {std::uint64_t{10}, std::uint64_t{1} << 40, LargestFileOffset - 4,
        LargestFileOffset, std::uint64_t{1} << 63, ~std::uint64_t{0} - 3,
        ~std::uint64_t{0}}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(source->readAt(offset, out), 0u);
  }
  EXPECT_EQ(source->readAt(4, out), 6u);
  source->close();
}

/// How many names the fallback tries for `text`, each opened with `finder`.
unsigned tryEveryFallbackName(const std::string &text,
                              ImageFileFinder &finder) {
  unsigned names = 0;
  forEachFallbackName(readCommandText(std::vector<std::string>{text}), ".D64",
                      [&](const NameCandidate &name) {
                        ++names;
                        EXPECT_EQ(finder.open(name.imageName, name.typedName),
                                  nullptr);
                        return false;
                      });
  return names;
}

TEST(ImageFileFinder, EachFolderOfTheFallbackNamesIsLookedUpOnce) {
  // "a b/a b/.../x": every leading part that ends before a blank is a name
  // to try, each one folder deeper, all of the folders there.
  constexpr unsigned Depth = 200;
  test::TempDir dir;
  std::string text = dir.path() + "/";
  for (unsigned i = 0; i < Depth; ++i)
    text += "a b/";
  std::filesystem::create_directories(text);
  text += "x";
  ImageFileFinder finder;
  unsigned names = tryEveryFallbackName(text, finder);
  EXPECT_EQ(names, Depth + 1);
  // Each folder once, then the last component of each name: not a walk
  // from the start for every name.
  std::size_t folders = Depth + 4; // and those of the scratch folder's path
  EXPECT_LE(finder.lookups(), folders + names);
}

TEST(SystemFacts, ListsEveryNameOfAFolder) {
  test::expectEveryNameOfAFolderListed();
}

unsigned countedCalls = 0;

TEST(ImageFileFinder, NamesBelowAMissingFolderCostNoCalls) {
  // The longest name the rules take, of "a/ " parts: a missing folder "a"
  // at the start of every name tried.
  sys::calls.lstat = [](const char *path, struct stat *status) {
    ++countedCalls;
    return sys::SystemCalls.lstat(path, status);
  };
  sys::calls.open = [](const char *path, int flags) {
    ++countedCalls;
    return sys::SystemCalls.open(path, flags);
  };
  sys::calls.opendir = [](const char *path) {
    ++countedCalls;
    return sys::SystemCalls.opendir(path);
  };
  test::TempDir dir;
  std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  std::string text;
  while (text.size() + 3 <= MaxNameLength - 4)
    text += "a/ ";
  ImageFileFinder finder;
  unsigned names = tryEveryFallbackName(text, finder);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  sys::calls = sys::SystemCalls;
  EXPECT_GT(names, 1300u);
  // "a" and "A" looked up and the folder listed once; no name below opened.
  EXPECT_LE(countedCalls, 3u);
}

/// A block device this process may read, or empty.
std::string readableBlockDevice() {
  for (const auto &entry : std::filesystem::directory_iterator("/dev")) {
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
      continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
      continue;
    char byte;
    bool readable = ::pread(fd, &byte, 1, 0) >= 0;
    ::close(fd);
    if (readable)
      return entry.path();
  }
  return {};
}

TEST(ImageFileFinder, OpensABlockDevice) {
  std::string device = readableBlockDevice();
  if (device.empty())
    GTEST_SKIP() << "no readable block device here";
  auto source = ImageFileFinder().open(device, device);
  ASSERT_NE(source, nullptr) << device;
  source->close();
}

} // namespace
} // namespace tvx
