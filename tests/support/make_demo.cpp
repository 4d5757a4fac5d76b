// Writes the bundled example image, or a disk whose directory holds the
// most files a 1541 directory track can (144), as a D64 ("full"), as a
// D71, a D81, a D80, a D82, a tape, GCR and packed with gzip ("full-d71",
// "full-d81", "full-d80", "full-d82", "full-t64", "full-g64", "full-gz"),
// for the benchmarks.
#include "support/archive_builder.h"
#include "support/demo_image.h"
#include "support/g64_builder.h"
#include "support/tape_builder.h"

#include <cstdio>
#include <fstream>
#include <string_view>

namespace {

using namespace tvx::test;

template <class Builder> Bytes fullDisk() {
  Builder image;
  image.diskName("FULL DIRECTORY").diskId("FD").addFiles(144);
  return image.bytes();
}

} // namespace

int main(int argc, char **argv) {
  std::string_view kind = argc == 3 ? argv[2] : "";
  Bytes bytes;
  if (argc == 2)
    bytes = demoImage().bytes();
  else if (kind == "full")
    bytes = fullDisk<D64Builder>();
  else if (kind == "full-d71")
    bytes = fullDisk<D71Builder>();
  else if (kind == "full-d81")
    bytes = fullDisk<D81Builder>();
  else if (kind == "full-d80")
    bytes = fullDisk<D80Builder>();
  else if (kind == "full-d82")
    bytes = fullDisk<D82Builder>();
  else if (kind == "full-t64")
    bytes = TapeBuilder().tapeName("FULL DIRECTORY").addFiles(144).build();
  else if (kind == "full-g64")
    bytes = G64Builder(fullDisk<D64Builder>()).build();
  else if (kind == "full-gz")
    bytes = gzipOf(fullDisk<D64Builder>());
  if (bytes.empty()) {
    std::fprintf(stderr,
                 "usage: make_demo FILE [full|full-d71|full-d81|full-d80|"
                 "full-d82|full-t64|full-g64|full-gz]\n");
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file ? 0 : 1;
}
