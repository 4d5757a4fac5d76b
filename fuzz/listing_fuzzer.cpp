// Any byte string as an image: the header phase and the directory walk end,
// and what they print is valid UTF-8 without control characters.
#include "support/fake_run.h"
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
  test::FakeRun run =
      test::listWithFakes(std::make_unique<MemoryImageSource>(
                              std::vector<std::uint8_t>(data, data + size)),
                          size % 2 == 0);
  if (run.status != ExitSuccess || run.end != WalkEnd::Completed)
    fail("walk did not complete", run.out);
  if (run.checks > MaxDirectorySectors)
    fail("too many directory sectors", std::to_string(run.checks));
  if (std::string problem = test::outputProblem(run.out); !problem.empty())
    fail("bad output", problem);
  return 0;
}
