// The images of the golden listings, shared by every build that lists them.
#pragma once

#include "support/image_builder.h"

#include <functional>
#include <string>
#include <vector>

namespace tvx::test {

struct Golden {
  const char *name;  // of the golden file
  const char *image; // of the image file
  std::function<D64Builder()> build;
  bool paged = false; // listed without /C
};

const std::vector<Golden> &goldenImages();

/// tests/golden/NAME.txt below `sourceDir`.
std::string goldenPath(const std::string &sourceDir, const Golden &golden);

} // namespace tvx::test
