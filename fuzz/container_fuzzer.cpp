// Any bytes as a gzip file, a zip or a tar archive: every image found lists
// to its end, within the bounds of one run's inflating; where none is
// found, "File not found" with nothing before it. The same bytes read
// through the file reader list the same, so that no offset an archive
// names fails a read.
#include "archive/signatures.h"
#include "driver/image_file.h"
#include "support/archive_builder.h"
#include "support/fake_run.h"
#include "support/output_check.h"
#include "support/texts.h"

#include <cstdio>
#include <cstdlib>
#ifdef __linux__
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

void fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

#ifdef __linux__
/// The bytes as a file of their own, in memory, opened as tvx opens one.
std::unique_ptr<tvx::ByteSource>
throughTheFileReader(const std::vector<std::uint8_t> &file) {
  int fd = ::memfd_create("container", 0);
  if (fd < 0)
    return nullptr;
  std::size_t done = 0;
  while (done < file.size()) {
    ssize_t n = ::write(fd, file.data() + done, file.size() - done);
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::unique_ptr<tvx::ByteSource> source =
      done == file.size() ? tvx::ImageFileFinder().open(path, path) : nullptr;
  ::close(fd);
  return source;
}
#endif

} // namespace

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
  const bool paging = size % 3 == 0;
  test::FakeRun run =
      test::listWithFakes(std::make_unique<MemorySource>(file), paging);
  if (run.status != ExitSuccess && run.out != test::NotFoundText)
    fail("failed after a listing, or without its message", run.out);
  if (std::string problem = test::outputProblem(run.out); !problem.empty())
    fail("bad output", problem);
#ifdef __linux__
  if (std::unique_ptr<ByteSource> source = throughTheFileReader(file)) {
    test::FakeRun fromFile = test::listWithFakes(std::move(source), paging);
    if (fromFile.out != run.out || fromFile.status != run.status)
      fail("the file reader lists otherwise", fromFile.out);
  }
#endif
  return 0;
}
