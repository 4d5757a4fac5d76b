// Any byte string as an image: the header phase and the directory walk end,
// and what they print is valid UTF-8 without control characters.
#include "console/console_output.h"
#include "console/pager.h"
#include "driver/run_program.h"
#include "image/disk_image.h"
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
  StringConsoleOutput out;
  test::ScriptedKeys keys;
  test::FakeMouse mouse;
  mouse.at(0, 1);
  PointerWait pointer(&mouse, mouse);
  RunOptions options;
  options.imageName = "FUZZ.D64";
  options.pagingEnabled = size % 2 == 0;
  DiskImage image(std::make_unique<MemoryImageSource>(
      std::vector<std::uint8_t>(data, data + size)));
  ListingEnd end = runListing(image, options, out, keys, pointer);
  if (end != ListingEnd::Completed)
    fail("walk did not complete", "");
  if (keys.checks > MaxDirectorySectors)
    fail("too many directory sectors", std::to_string(keys.checks));
  if (std::string problem = test::outputProblem(out.text()); !problem.empty())
    fail("bad output", problem);
  return 0;
}
