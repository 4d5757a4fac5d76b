// The images of the golden listings, shared by every build that lists them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvx::test {

struct Golden {
  const char *name;  // of the golden file
  const char *file;  // the image file's name
  const char *typed; // what names it on the command line
  std::function<std::vector<std::uint8_t>()> build;
  bool paged = false; // listed without /C
};

const std::vector<Golden> &goldenImages();

/// tests/golden/NAME.txt below `sourceDir`.
std::string goldenPath(const std::string &sourceDir, const Golden &golden);

/// Writes the golden image's file into `folder`.
void writeGoldenImage(const Golden &golden, const std::string &folder);

} // namespace tvx::test
