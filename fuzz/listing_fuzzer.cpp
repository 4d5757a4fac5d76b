// Any byte string as an image file: the header phase and the directory
// walk end, and what they print is valid UTF-8 without control characters.
// Only a container may hold no image, and so end as "File not found".
#include "console/console_output.h"
#include "image/image_kind.h"
#include "listing/listing_console.h"
#include "support/fake_run.h"
#include "support/fakes.h"
#include "support/output_check.h"

#include <cstdio>
#include <cstdlib>

namespace {

// One Escape check per directory sector, and each position is listed once.
constexpr unsigned MaxDirectorySectors = 768;

void fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace tvx;
  ImageShape shape = shapeOf(std::span(data, size));
  bool container = shape == ImageShape::Gzip || shape == ImageShape::Zip;
  test::FakeRun run =
      test::listWithFakes(std::make_unique<MemorySource>(
                              std::vector<std::uint8_t>(data, data + size)),
                          size % 2 == 0);
  if (run.status != ExitSuccess && !container)
    fail("a file that is no container failed", run.out);
  if (run.status == ExitSuccess && run.end != WalkEnd::Completed)
    fail("walk did not complete", run.out);
  if (!container && run.checks > MaxDirectorySectors)
    fail("too many directory sectors", std::to_string(run.checks));
  if (std::string problem = test::outputProblem(run.out); !problem.empty())
    fail("bad output", problem);
  // The same bytes as the other layouts, whose lengths the fuzzer's inputs
  // never reach.
  for (const DiskLayout *layout : {&D71Layout, &D81Layout}) {
    StringConsoleOutput out;
    test::ScriptedKeys keys;
    test::FakeMouse mouse;
    mouse.at(0, 1);
    ListingConsole console(out, keys, &mouse, mouse);
    DiskImage image(std::make_unique<MemorySource>(
                        std::vector<std::uint8_t>(data, data + size)),
                    *layout);
    if (listImage(image, "T", true, console) != WalkEnd::Completed)
      fail("walk did not complete", out.text());
    if (std::string problem = test::outputProblem(out.text()); !problem.empty())
      fail("bad output", problem);
  }
  return 0;
}
