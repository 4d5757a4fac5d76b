// Complete listings, compared byte for byte with files checked by hand.
// TVX_UPDATE_GOLDEN=1 rewrites the files (check them again after that).
#include "support/demo_image.h"
#include "support/image_builder.h"
#include "support/process.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace tvx::test {
namespace {

struct Golden {
  const char *name;  // of the golden file
  const char *image; // of the image file
  std::function<D64Builder()> build;
  bool paged = false;
};

D64Builder odd() {
  D64Builder b;
  b.diskName("ODD \x5F\xD3\xC0").diskId("\xB0\xBD").dosType("2\xA0");
  b.addFile("SPLAT", 0x02, 300);
  b.addFile("QUOTE\"D", 0xC2, 65535);
  b.addFile("", 0x85, 0);                 // no row: keeps PRG<
  b.addFile("AB\xA0" "CD", 0x41, 7);     // fill inside the name
  b.addFile("ABCDEFGHIJKLMNOP", 0x44, 1);
  b.addFile("ARROW\x5F\x14\x7F", 0xC8, 2);
  b.addFile("GONE", 0x00, 9);             // skipped, though it has data
  b.addFile("WIDE", 0x05, 12);            // no row: keeps DEL<
  // A second sector that links back to the first: listed once.
  b.addFile("SECOND", 0x81, 3);
  b.link(D64Builder::directorySector(1), D64Builder::directorySector(0));
  return b;
}

D64Builder full() {
  D64Builder b;
  b.diskName("FULL").diskId("FF");
  b.addFiles(144);
  return b;
}

D64Builder truncated() {
  D64Builder b;
  b.truncate(50000);
  return b;
}

const Golden Cases[] = {
    {"demo", "demo", demoImage},
    {"demo-paged", "demo", demoImage, true},
    {"odd", "odd", odd},
    {"full", "full", full},
    {"truncated", "truncated", truncated},
};

TEST(Listing, MatchesGoldenFiles) {
  bool update = std::getenv("TVX_UPDATE_GOLDEN") != nullptr;
  for (const Golden &g : Cases) {
    SCOPED_TRACE(g.name);
    TempDir dir;
    g.build().writeTo(dir.file(std::string(g.image) + ".d64"));
    std::vector<std::string> args = {g.image};
    if (!g.paged)
      args.push_back("/C");
    // Output into a pipe: no pointer, so every stop passes at once.
    ProcessResult r = runTvx(args, std::string(64, 'x'), dir.path());
    EXPECT_EQ(r.exitCode, 0);
    std::string path =
        std::string(TVX_SOURCE_DIR "/tests/golden/") + g.name + ".txt";
    if (update) {
      std::ofstream(path, std::ios::binary) << r.out;
      continue;
    }
    EXPECT_EQ(r.out, readFile(path));
  }
}

} // namespace
} // namespace tvx::test
