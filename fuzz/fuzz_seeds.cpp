// Writes the seed corpora: images for the listing fuzzer, made by the image
// builder, and terminal input for the input fuzzer.
#include "support/demo_image.h"
#include "support/image_builder.h"

#include <cstdio>
#include <string>

using tvx::test::D64Builder;

namespace {

// The first byte of each says where the fuzzer splits the rest in two.
const char *const InputSeeds[] = {
    "\x05"
    "ab\x1b[A\x1b", // keys, a cursor key, Escape
    "\x03"
    "\x1b[<0;12;5M\x1b[<0;12;5m", // SGR press and release
    "\x07"
    "\x1b[<64;1;1M\x1b[<2;1;1M", // wheel, then right
    "\x02"
    "\x1b[M !!\x1b[M#!!", // legacy press and release
    "\x01"
    "\x1b\x1b\x1b[<0;1;1M", // Escape, Escape, a report
    "\x04"
    "\x1b[0n\x1b[3n\x1bOP\x1bx", // status answers, SS3, Alt
    "\x06"
    "\x1b[<256;10;5M\x1b[M \x03", // too big a code, cut report
};

void writeInputSeeds(const std::string &dir) {
  int n = 0;
  for (const char *seed : InputSeeds) {
    std::string path = dir + "/input" + std::to_string(++n);
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
      std::fputs(seed, f);
      std::fclose(f);
    }
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds IMAGE-DIR INPUT-DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  writeInputSeeds(argv[2]);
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
  wide.setBytes(D64Builder::offsetOf(40, 16) + 2,
                std::string("\x85\x11\x00\x5F\xD3\xC0", 6));
  wide.writeTo(dir + "/wide.d64");
  return 0;
}
