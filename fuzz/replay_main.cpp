// A main for a fuzzer without libFuzzer: runs the fuzzer's seeds (or the
// files named on the command line, such as a crash libFuzzer found) once
// each, so every build checks them with its own compiler. A failing input
// aborts, as it would under the fuzzer.
#include "support/fuzz_seeds.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size);

int main(int argc, char **argv) {
  std::vector<tvx::test::FuzzSeed> inputs;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream file(argv[i], std::ios::binary);
      inputs.push_back(
          {argv[i], std::vector<std::uint8_t>(
                        std::istreambuf_iterator<char>(file), {})});
    }
  } else {
    inputs = tvx::test::fuzzSeeds(TVX_FUZZER);
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs for the %s fuzzer\n", TVX_FUZZER);
    return 1;
  }
  for (const tvx::test::FuzzSeed &input : inputs) {
    std::printf("%s (%zu bytes)\n", input.name.c_str(), input.bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(input.bytes.data(), input.bytes.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
