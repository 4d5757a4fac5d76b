// Finding the image file without regard to case, and opening it read-only.
#include "driver/open_image.h"

#include "driver/run_failure.h"
#include "support/process.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {
namespace {

RunOptions named(const std::string &exact, const std::string &typed) {
  RunOptions options;
  options.imageName = exact;
  options.typedName = typed;
  return options;
}

TEST(FindImagePath, MatchesEachComponentWithoutRegardToCase) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("Disks"));
  dir.write("Disks/games.d64", "x");
  std::string base = dir.path() + "/";
  EXPECT_EQ(findImagePath(named(base + "DISKS/GAMES.D64", base + "disks/games.D64")),
            base + "Disks/games.d64");
}

TEST(FindImagePath, ExactThenTypedThenFirstInByteOrder) {
  test::TempDir dir;
  for (const char *name : {"a.d64", "A.d64", "a.D64"})
    dir.write(name, "x");
  std::string base = dir.path() + "/";
  EXPECT_EQ(findImagePath(named(base + "A.D64", base + "a.D64")),
            base + "a.D64");
  EXPECT_EQ(findImagePath(named(base + "A.D64", base + "x.D64")),
            base + "A.d64"); // 'A' sorts before 'a'
  dir.write("A.D64", "x");
  EXPECT_EQ(findImagePath(named(base + "A.D64", base + "a.D64")),
            base + "A.D64");
}

TEST(FindImagePath, RelativeAndMissing) {
  test::TempDir dir;
  dir.write("games.d64", "x");
  std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  EXPECT_EQ(findImagePath(named("GAMES.D64", "games.D64")), "games.d64");
  EXPECT_EQ(findImagePath(named("./GAMES.D64", "./games.D64")), "./games.d64");
  EXPECT_EQ(findImagePath(named("NONE/X.D64", "none/x.D64")), "NONE/X.D64");
  // A backslash is part of the name here, not a separator.
  EXPECT_EQ(findImagePath(named("..\\GAMES.D64", "..\\games.D64")),
            "..\\GAMES.D64");
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST(OpenImage, RefusesWhatIsNoImageFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("DIR.D64"));
  ASSERT_EQ(::mkfifo(dir.file("FIFO.D64").c_str(), 0644), 0);
  std::filesystem::create_symlink("LOOP.D64", dir.file("LOOP.D64"));
  for (const char *name : {"MISSING.D64", "DIR.D64", "FIFO.D64", "LOOP.D64"}) {
    SCOPED_TRACE(name);
    std::string path = dir.file(name);
    EXPECT_THROW(openImage(named(path, path)), RunFailure);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("MISSING.D64")));
  std::string tooLong = dir.path() + "/" + std::string(5000, 'A') + ".D64";
  EXPECT_THROW(openImage(named(tooLong, tooLong)), RunFailure);
}

TEST(OpenImage, ReadsAnEmptyFile) {
  test::TempDir dir;
  dir.write("E.D64", "");
  std::string path = dir.file("E.D64");
  DiskImage image = openImage(named(path, path));
  EXPECT_EQ(image.readImageByte(0), 0);
  image.close();
}

} // namespace
} // namespace tvx
