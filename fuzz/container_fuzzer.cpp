// Any bytes as a gzip file or zip archive: every image found lists to its
// end or the run fails cleanly, within the bounds of one run's inflating.
#include "archive/signatures.h"
#include "support/archive_builder.h"
#include "support/fake_run.h"
#include "support/output_check.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace tvx;
  // The first byte chooses the container: the rest is what follows its
  // signature, so every input is read as one. A tar archive's is its first
  // header's magic and checksum, put right over what the input holds.
  std::vector<std::uint8_t> file;
  const unsigned choice = size > 0 ? data[0] % 3 : 1;
  if (choice == 0)
    file.assign(std::begin(GzipSignature), std::end(GzipSignature));
  else if (choice == 1)
    file.assign(std::begin(ZipLocalSignature), std::end(ZipLocalSignature));
  if (size > 0)
    file.insert(file.end(), data + 1, data + size);
  if (choice == 2)
    test::makeTarHeader(file);
  test::FakeRun run = test::listWithFakes(
      std::make_unique<MemorySource>(std::move(file)), size % 3 == 0);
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
