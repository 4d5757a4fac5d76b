// Images whose listings are kept, checked by hand, in tests/golden/.
#include "support/golden_images.h"

#include "support/demo_image.h"

namespace tvx::test {
namespace {

D64Builder odd() {
  D64Builder b;
  b.diskName("ODD \x5F\xD3\xC0").diskId("\xB0\xBD").dosType("2\xA0");
  b.addFile("SPLAT", 0x02, 300);
  b.addFile("QUOTE\"D", 0xC2, 65535);
  b.addFile("", 0x85, 0); // no row: keeps PRG<
  b.addFile("AB\xA0"
            "CD",
            0x41, 7); // fill inside the name
  b.addFile("ABCDEFGHIJKLMNOP", 0x44, 1);
  b.addFile("ARROW\x5F\x14\x7F", 0xC8, 2);
  b.addFile("GONE", 0x00, 9);  // skipped, though it has data
  b.addFile("WIDE", 0x05, 12); // no row: keeps DEL<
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

} // namespace

const std::vector<Golden> &goldenImages() {
  static const std::vector<Golden> cases = {
      {"demo", "demo", demoImage},
      {"demo-paged", "demo", demoImage, true},
      {"odd", "odd", odd},
      {"full", "full", full},
      {"truncated", "truncated", truncated},
  };
  return cases;
}

std::string goldenPath(const std::string &sourceDir, const Golden &golden) {
  return sourceDir + "/tests/golden/" + golden.name + ".txt";
}

} // namespace tvx::test
