// tvx against files and outputs that fight back: it ends promptly, says
// "File not found" where it cannot read, and never changes the image.
#include "support/archive_builder.h"
#include "support/image_builder.h"
#include "support/output_check.h"
#include "support/process.h"
#include "support/texts.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::test {
namespace {

TEST(HostileFiles, NothingThatIsNoImageFileIsOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("dir.d64"));
  // A FIFO fails at its first read whatever the type check says; this row
  // shows that opening it does not block. The character devices, which
  // read like an empty disk, are what pin the type check.
  ASSERT_EQ(::mkfifo(dir.file("fifo.d64").c_str(), 0644), 0);
  std::filesystem::create_symlink("loop.d64", dir.file("loop.d64"));
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.d64"));
  const std::string tooLong(5000, 'L');
  for (const std::string &name :
       {std::string("dir"), std::string("fifo"), std::string("loop"), tooLong,
        std::string("no/such/dir/x"), std::string("/dev/zero"),
        std::string("/dev/null"), std::string("zero")}) {
    SCOPED_TRACE(name.substr(0, 20));
    ProcessResult r = runTvx({name}, "", dir.path());
    EXPECT_EQ(r.out, NotFoundText);
    EXPECT_EQ(r.exitCode, 1);
  }
}

TEST(HostileFiles, SparseEightGigabyteImageListsInLittleMemory) {
  TempDir dir;
  D64Builder b;
  b.diskName("HUGE").addFiles(20);
  b.writeTo(dir.file("normal.d64"));
  b.writeTo(dir.file("huge.d64"));
  ASSERT_EQ(::truncate(dir.file("huge.d64").c_str(), 8LL << 30), 0);
  ProcessResult normal = runTvx({"normal", "/c"}, KeyFiller, dir.path());
  ProcessResult huge = runTvx({"huge", "/c"}, KeyFiller, dir.path());
  EXPECT_EQ(huge.exitCode, 0);
  EXPECT_NE(huge.out.find("20   \"FILE20\""), std::string::npos);
  EXPECT_LT(huge.maxRssKb, normal.maxRssKb + 1024);
}

TEST(HostileFiles, OutputIntoAPipeNobodyReads) {
  TempDir dir;
  D64Builder image;
  image.addFiles(100);
  image.writeTo(dir.file("x.d64"));
  ProcessResult r = runTvxIntoClosedPipe({"x"}, dir.path());
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 1);
}

TEST(HostileFiles, OutputIntoAPipeNobodyReadsRestoresTheTerminal) {
  TempDir dir;
  D64Builder image;
  image.addFiles(5);
  image.writeTo(dir.file("x.d64"));
  PtySession::Options options;
  options.args = {"x"};
  options.cwd = dir.path();
  options.stdoutClosedPipe = true;
  PtySession pty(options);
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(sameTermios(pty.before, pty.after));
}

TEST(HostileFiles, ImageIsUnchangedAfterEveryKindOfRun) {
  TempDir dir;
  D64Builder b;
  b.addFiles(40);
  b.writeTo(dir.file("keep.d64"));
  ::chmod(dir.file("keep.d64").c_str(), 0444);
  ::chmod(dir.path().c_str(), 0755);
  // Root may open a read-only file for writing: run as another user, so
  // that an open for anything but reading fails and shows.
  std::optional<std::vector<std::string>> asUser = unprivilegedPrefix();
  if (!asUser)
    GTEST_SKIP() << "root, and no setpriv to drop to another user";
  std::string before = readFile(dir.file("keep.d64"));
  struct stat st1 {};
  ::stat(dir.file("keep.d64").c_str(), &st1);
  ProcessResult listed = runTvx({"keep", "/c"}, KeyFiller, dir.path(), *asUser);
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.out.find("\"FILE40\"           PRG\r\n"
                            "664 BLOCKS FREE\r\n"),
            std::string::npos);
  for (const std::string &input :
       {std::string(), std::string("\x1b"), std::string("a\x1b")}) {
    ProcessResult r = runTvx({"keep"}, input, dir.path(), *asUser);
    EXPECT_EQ(outputProblem(r.out), "");
  }
  runTvxIntoClosedPipe({"keep"}, dir.path());
  struct stat st2 {};
  ::stat(dir.file("keep.d64").c_str(), &st2);
  EXPECT_EQ(readFile(dir.file("keep.d64")), before);
  EXPECT_EQ(st1.st_mtim.tv_sec, st2.st_mtim.tv_sec);
  EXPECT_EQ(st1.st_mtim.tv_nsec, st2.st_mtim.tv_nsec);
  EXPECT_EQ(st1.st_ctim.tv_nsec, st2.st_ctim.tv_nsec);
}

TEST(HostileFiles, ContainersAreUnpackedInMemoryOnly) {
  // Folders anyone may write to, the image's and TMPDIR: nothing new
  // comes into either, and the archive stays as it was.
  std::optional<std::vector<std::string>> asUser = unprivilegedPrefix();
  if (!asUser)
    GTEST_SKIP() << "root, and no setpriv to drop to another user";
  TempDir dir;
  TempDir scratch;
  ::chmod(dir.path().c_str(), 0777);
  ::chmod(scratch.path().c_str(), 0777);
  std::vector<std::uint8_t> zip =
      ZipBuilder()
          .add("one.d64", D64Builder().addFiles(3).bytes())
          .add("two.d81", D81Builder().addFiles(3).bytes())
          .build();
  dir.write("disks.zip", std::string(zip.begin(), zip.end()));
  std::vector<std::uint8_t> gz = gzipOf(D71Builder().addFiles(3).bytes());
  dir.write("side.d71.gz", std::string(gz.begin(), gz.end()));
  auto entries = [](const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<std::string> before = entries(dir.path());
  std::vector<std::string> prefix = *asUser;
  prefix.insert(prefix.begin(), {"env", "TMPDIR=" + scratch.path()});
  for (const char *name : {"disks", "side.d71.gz"}) {
    SCOPED_TRACE(name);
    ProcessResult r = runTvx({name, "/c"}, KeyFiller, dir.path(), prefix);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("BLOCKS FREE"), std::string::npos);
  }
  EXPECT_EQ(entries(dir.path()), before);
  EXPECT_TRUE(entries(scratch.path()).empty());
  EXPECT_EQ(readFile(dir.file("disks.zip")),
            std::string(zip.begin(), zip.end()));
}

TEST(HostileFiles, OffsetsNoFileReachesLeadToNoBytes) {
  // A size or offset past every file, read through the file reader: the
  // member is passed over and the run goes on to its closing prompt.
  TempDir dir;
  const std::vector<NamedFile> files =
      filesWithUnreachableOffsets(D64Builder().diskName("FIRST").bytes());
  for (const auto &file : files) {
    SCOPED_TRACE(file.name);
    dir.write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    ProcessResult r = runTvx({file.name, "/c"}, KeyFiller, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("FIRST"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(texts::NotFound), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(texts::ClosingPrompt), std::string::npos) << r.out;
  }
}

} // namespace
} // namespace tvx::test
