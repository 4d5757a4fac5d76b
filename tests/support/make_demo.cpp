// Writes the bundled example image, or with "full" a disk whose directory
// holds the most files a 1541 directory track can: 144.
#include "support/demo_image.h"

#include <cstdio>
#include <string_view>

int main(int argc, char **argv) {
  bool full = argc == 3 && std::string_view(argv[2]) == "full";
  if (argc != 2 && !full) {
    std::fprintf(stderr, "usage: make_demo FILE [full]\n");
    return 2;
  }
  if (full) {
    tvx::test::D64Builder image;
    image.diskName("FULL DIRECTORY").diskId("FD").addFiles(144);
    image.writeTo(argv[1]);
    return 0;
  }
  tvx::test::demoImage().writeTo(argv[1]);
  return 0;
}
