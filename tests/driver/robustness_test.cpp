// Damaged and random images: every run ends by itself with clean output,
// and a read failure midway takes the one failure path.
#include "base/run_failure.h"
#include "console/console_output.h"
#include "driver/run_program.h"
#include "image/disk_image.h"
#include "support/fake_run.h"
#include "support/image_builder.h"
#include "support/output_check.h"
#include "support/texts.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <stdexcept>

namespace tvx {
namespace {

using test::D64Builder;
using test::NotFoundText;
using namespace std::literals;

/// Serves an image but fails when a read reaches `failAt`.
class FailingAtSource final : public ByteSource {
public:
  FailingAtSource(std::vector<std::uint8_t> bytes, std::uint64_t failAt)
      : inner_(std::move(bytes)), failAt_(failAt) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    if (offset <= failAt_ && failAt_ < offset + out.size())
      throw RunFailure("injected read error");
    return inner_.readAt(offset, out);
  }
  std::uint64_t size() override { return inner_.size(); }

private:
  MemorySource inner_;
  std::uint64_t failAt_;
};

test::FakeRun listWith(std::unique_ptr<ByteSource> source,
                       bool paging = false) {
  return test::listWithFakes(std::move(source), paging);
}

TEST(Robustness, ReadErrorMidwayPrintsTheFailureOnALineOfItsOwn) {
  D64Builder b;
  b.diskName("R").addFiles(10);
  test::FakeRun r = listWith(std::make_unique<FailingAtSource>(
      b.bytes(), D64Builder::offsetOf(18, 4) + 7));
  EXPECT_EQ(r.status, ExitFailure);
  std::string expected =
      "Disk image T.D64\r\n0 \"R               \" 00 2A \r\n";
  for (int i = 1; i <= 8; ++i)
    expected += std::to_string(i) + "    \"FILE" + std::to_string(i) + "\"" +
                std::string(12, ' ') + "PRG\r\n";
  EXPECT_EQ(r.out, expected + NotFoundText);
}

TEST(Robustness, ReadErrorInTheHeaderPrintsOnlyTheFailure) {
  test::FakeRun r = listWith(std::make_unique<FailingAtSource>(
      D64Builder().bytes(), HeaderSectorOffset));
  EXPECT_EQ(r.status, ExitFailure);
  EXPECT_EQ(r.out, NotFoundText);
}

TEST(Robustness, RandomImagesEndWithCleanOutput) {
  // Every link a directory can follow has a position on 40 tracks at most.
  constexpr unsigned MaxSectors = 768;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto byte = [&random] { return static_cast<std::uint8_t>(random()); };
    D64Builder b;
    b.resize(seed % 3 == 0 ? 196608 : D64Builder::StandardSize);
    for (std::size_t i = 0; i < 256; ++i)
      b.setByte(D64Builder::offsetOf(18, 0) + i, byte());
    // Directory sectors with random bytes, chained by random links that
    // mostly stay on track 18 and often loop.
    for (unsigned s = 0; s < 19; ++s) {
      std::size_t at = D64Builder::offsetOf(18, s);
      for (std::size_t i = 0; i < 256; ++i)
        b.setByte(at + i, random() % 4 ? byte() : 0xA0);
      b.setByte(at, random() % 3 ? 18 : byte());
      b.setByte(at + 1, static_cast<std::uint8_t>(random() % 3 ? random() % 19
                                                               : byte()));
    }
    b.setByte(D64Builder::offsetOf(18, 0), 18);
    test::FakeRun r =
        listWith(std::make_unique<MemorySource>(b.bytes()), seed % 2);
    EXPECT_EQ(r.status, ExitSuccess);
    EXPECT_LE(r.checks, MaxSectors);
    EXPECT_EQ(test::outputProblem(r.out), "");
    EXPECT_NE(
        r.out.find("BLOCKS FREE\r\n\r\nPress any mouse button to close\r\n"),
        std::string::npos);
  }
}

TEST(Robustness, LongestChainListsEverySectorOnce) {
  // Every sector of a 40-track image chained in order, each full of files.
  D64Builder b = test::longestDirectory("\x82\x11\x01"
                                        "F"sv);
  test::FakeRun r = listWith(std::make_unique<MemorySource>(b.bytes()));
  EXPECT_EQ(r.status, ExitSuccess);
  // 768 sectors, less the header and the sector 0 of 38 further tracks,
  // which no link can lead to without ending the walk.
  EXPECT_EQ(r.checks, 729u);
}

TEST(FailurePath, EveryExceptionEndsTheSameWay) {
  struct Case {
    const char *what;
    std::function<void()> fail;
  } cases[] = {
      {"the failure type", [] { throw RunFailure("x"); }},
      {"out of memory", [] { throw std::bad_alloc(); }},
      {"a standard exception", [] { throw std::logic_error("x"); }},
      {"anything at all", [] { throw 42; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StringConsoleOutput out;
    int status = withFailurePath(out, [&] {
      out.writePiece("half a line");
      c.fail();
      return ExitSuccess;
    });
    EXPECT_EQ(status, ExitFailure);
    EXPECT_EQ(out.text(), "half a line\r\nFile not found\r\n");
  }
}

} // namespace
} // namespace tvx
