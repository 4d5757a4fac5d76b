// Any byte string as an image file: the header phase and the directory
// walk end, and what they print is valid UTF-8 without control characters.
// Only a container may hold no image, and so end as "File not found".
#include "console/console_output.h"
#include "image/image_reader.h"
#include "kinds/kind.h"
#include "listing/listing_console.h"
#include "support/fake_run.h"
#include "support/fakes.h"
#include "support/output_check.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A tape's or an archive's Escape checks are one per eight entries of at
// most 65535.
constexpr unsigned MaxEntryGroups = (65535 + 7) / 8;

void fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace tvx;
  MemorySource bytes(std::vector<std::uint8_t>(data, data + size));
  const Kind &kind = kindOf(bytes);
  test::FakeRun run =
      test::listWithFakes(std::make_unique<MemorySource>(
                              std::vector<std::uint8_t>(data, data + size)),
                          size % 2 == 0);
  if (run.status != ExitSuccess && !kind.isContainer())
    fail("a file that is no container failed", run.out);
  if (run.status == ExitSuccess && run.end != WalkEnd::Completed)
    fail("walk did not complete", run.out);
  // One Escape check per directory sector, and each position is listed
  // once; an X64's sectors may be of any kind.
  std::uint64_t most = kind.layout       ? kind.layout->sectorCount()
                       : kind.headerSize ? D82Layout.sectorCount()
                                         : MaxEntryGroups;
  if (!kind.isContainer() && run.checks > most)
    fail("too many directory sectors", std::to_string(run.checks));
  if (std::string problem = test::outputProblem(run.out); !problem.empty())
    fail("bad output", problem);
  // The same bytes as every other kind that reads a file as it stands,
  // whose lengths and signatures the fuzzer's inputs seldom reach.
  for (const Kind &other : Kinds) {
    if (&other == &kind || !other.open ||
        other.open == kinds::openWith<readG64>)
      continue;
    StringConsoleOutput out;
    test::ScriptedKeys keys;
    test::FakeMouse mouse;
    mouse.at(0, 1);
    ListingConsole console(out, keys, &mouse, mouse);
    std::unique_ptr<ImageReader> reader =
        other.open(other,
                   std::make_unique<MemorySource>(
                       std::vector<std::uint8_t>(data, data + size)),
                   "T");
    if (listImage(*reader, "T", true, console) != WalkEnd::Completed)
      fail("walk did not complete", out.text());
    if (std::string problem = test::outputProblem(out.text()); !problem.empty())
      fail("bad output", problem);
  }
  return 0;
}
