// Writes a fuzzer's seed corpus into a folder, one file per seed.
#include "support/fuzz_seeds.h"

#include <cstdio>

// Writes each seed the named fuzzer has into DIR, which must already exist, and stops with 1 at
// the first failed write.
int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds FUZZER DIR\n");
    return 2;
  }
  for (const tvx::test::FuzzSeed &seed : tvx::test::fuzzSeeds(argv[1])) {
    std::string path = std::string(argv[2]) + "/" + seed.name;
    // Binary mode keeps newline bytes in a seed from being translated on Windows.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), f) !=
                  seed.bytes.size()) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}
