// Writes a seed corpus for the listing fuzzer, made by the image builder.
#include "support/demo_image.h"
#include "support/image_builder.h"

#include <cstdio>
#include <string>

using tvx::test::D64Builder;

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  tvx::test::demoImage().writeTo(dir + "/demo.d64");
  D64Builder().writeTo(dir + "/blank.d64");
  D64Builder full;
  full.addFiles(144).writeTo(dir + "/full.d64");
  D64Builder loop;
  loop.addFiles(20).link(D64Builder::directorySector(2),
                         D64Builder::directorySector(0));
  loop.writeTo(dir + "/loop.d64");
  D64Builder cut;
  cut.addFiles(9).truncate(D64Builder::offsetOf(18, 3));
  cut.writeTo(dir + "/cut.d64");
  D64Builder wide;
  wide.resize(196608).addFiles(3).link({18, 1}, {40, 16});
  wide.setBytes(D64Builder::offsetOf(40, 16) + 2, std::string("\x85\x11\x00\x5F\xD3\xC0", 6));
  wide.writeTo(dir + "/wide.d64");
  return 0;
}
