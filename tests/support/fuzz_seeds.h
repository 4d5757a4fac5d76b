// The seed inputs of the fuzzers, made in code: the fuzzers start from
// them, and every build replays them as a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::test {

struct FuzzSeed {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

/// The seeds of one fuzzer, by its name ("listing", "input"); none for a
/// name that is no fuzzer's.
std::vector<FuzzSeed> fuzzSeeds(const std::string &fuzzer);

} // namespace tvx::test
