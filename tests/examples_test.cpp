// The bundled example image is what the builder makes.
#include "support/demo_image.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace tvx::test {
namespace {

TEST(Examples, DemoImageIsUpToDate) {
  std::string committed = readFile(TVX_SOURCE_DIR "/examples/demo.d64");
  const D64Builder demo = demoImage();
  const auto &bytes = demo.bytes();
  ASSERT_EQ(committed.size(), bytes.size()) << "run `make demo`";
  EXPECT_TRUE(std::equal(
      bytes.begin(), bytes.end(), committed.begin(),
      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
      << "run `make demo`";
}

} // namespace
} // namespace tvx::test
