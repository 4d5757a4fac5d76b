// Any bytes as a gzip file or zip archive: every image found lists to its
// end or the run fails cleanly, within the bounds of one run's inflating.
#include "support/fake_run.h"
#include "support/output_check.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace tvx;
  // The first byte chooses the container: the rest is what follows its
  // signature, so every input is read as one.
  static const std::uint8_t Gzip[] = {0x1F, 0x8B};
  static const std::uint8_t Zip[] = {'P', 'K', 3, 4};
  std::vector<std::uint8_t> file;
  if (size > 0 && data[0] % 2 == 0)
    file.assign(std::begin(Gzip), std::end(Gzip));
  else
    file.assign(std::begin(Zip), std::end(Zip));
  if (size > 0)
    file.insert(file.end(), data + 1, data + size);
  test::FakeRun run = test::listWithFakes(
      std::make_unique<MemoryImageSource>(std::move(file)), size % 3 == 0);
  if (run.status != ExitSuccess &&
      run.out.rfind("File not found\r\n") == std::string::npos) {
    std::fprintf(stderr, "failed without its message\n");
    std::abort();
  }
  if (std::string problem = test::outputProblem(run.out); !problem.empty()) {
    std::fprintf(stderr, "bad output: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
