// Writes the bundled example image to the path given.
#include "support/demo_image.h"

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo FILE\n");
    return 2;
  }
  tvx::test::demoImage().writeTo(argv[1]);
  return 0;
}
