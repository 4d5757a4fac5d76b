// Complete listings, compared byte for byte with files checked by hand.
// TVX_UPDATE_GOLDEN=1 rewrites the files (check them again after that).
#include "support/golden_images.h"
#include "support/process.h"
#include "support/texts.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace tvx::test {
namespace {

TEST(Listing, MatchesGoldenFiles) {
  bool update = std::getenv("TVX_UPDATE_GOLDEN") != nullptr;
  for (const Golden &g : goldenImages()) {
    SCOPED_TRACE(g.name);
    TempDir dir;
    writeGoldenImage(g, dir.path());
    std::vector<std::string> args = {g.typed};
    if (!g.paged)
      args.push_back("/C");
    // Output into a pipe: no pointer, so every stop passes at once.
    ProcessResult r = runTvx(args, KeyFiller, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    std::string path = goldenPath(TVX_SOURCE_DIR, g);
    if (update) {
      std::ofstream(path, std::ios::binary) << r.out;
      continue;
    }
    EXPECT_EQ(r.out, readFile(path));
  }
}

} // namespace
} // namespace tvx::test
