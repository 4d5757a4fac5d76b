// Writes the bundled example image, or a disk whose directory holds the
// most files a 1541 directory track can (144), as a D64 ("full"), as a
// D71, a D81, a D80, a D82, a tape, GCR and packed with gzip ("full-d71",
// "full-d81", "full-d80", "full-d82", "full-t64", "full-g64", "full-gz"),
// as a recorded tape, a Lynx and an Arkive of as many files ("full-tap",
// "full-lnx", "full-ark"), as one PC64 file ("p00"), and a recorded tape
// of near-leaders everywhere ("crafted-tap"), for the benchmarks.
#include "support/archive_builder.h"
#include "support/demo_image.h"
#include "support/g64_builder.h"
#include "support/scene_builder.h"
#include "support/tap_builder.h"
#include "support/tape_builder.h"

#include <cstdio>
#include <fstream>
#include <string_view>

namespace {

using namespace tvx::test;

template <class Builder> Bytes fullDisk() {
  Builder image;
  image.diskName("FULL DIRECTORY").diskId("FD").addFiles(144);
  return image.bytes();
}

/// 144 files, each named as the full disk's are.
std::vector<SceneFile> fullFiles() {
  std::vector<SceneFile> files;
  for (int i = 1; i <= 144; ++i)
    files.push_back({.name = "FILE" + std::to_string(i), .length = 500});
  return files;
}

Bytes fullTap() {
  TapBuilder tap;
  for (int i = 1; i <= 144; ++i) {
    TapFile file;
    file.name = "FILE" + std::to_string(i);
    file.name.resize(16, ' ');
    file.data.assign(500, 0xEA);
    tap.file(file);
  }
  return tap.build();
}

/// Runs of 63 pulses, one short of a leader, of every length a pulse can
/// have: the most work a scan for leaders can be given.
Bytes craftedTap() {
  std::vector<std::uint32_t> pulses;
  for (std::uint32_t run = 0; pulses.size() < 2'000'000; ++run)
    for (int i = 0; i < 63; ++i)
      pulses.push_back(200 + (run * 53) % 1800);
  return TapBuilder().raw(pulses).build();
}

} // namespace

int main(int argc, char **argv) {
  std::string_view kind = argc == 3 ? argv[2] : "";
  Bytes bytes;
  if (argc == 2)
    bytes = demoImage().bytes();
  else if (kind == "full")
    bytes = fullDisk<D64Builder>();
  else if (kind == "full-d71")
    bytes = fullDisk<D71Builder>();
  else if (kind == "full-d81")
    bytes = fullDisk<D81Builder>();
  else if (kind == "full-d80")
    bytes = fullDisk<D80Builder>();
  else if (kind == "full-d82")
    bytes = fullDisk<D82Builder>();
  else if (kind == "full-t64")
    bytes = TapeBuilder().tapeName("FULL DIRECTORY").addFiles(144).build();
  else if (kind == "full-g64")
    bytes = G64Builder(fullDisk<D64Builder>()).build();
  else if (kind == "full-gz")
    bytes = gzipOf(fullDisk<D64Builder>());
  else if (kind == "full-tap")
    bytes = fullTap();
  else if (kind == "full-lnx")
    bytes = lynxOf(fullFiles());
  else if (kind == "full-ark")
    bytes = arkiveOf(fullFiles());
  else if (kind == "p00")
    bytes = pc64Of("FILE1", 500);
  else if (kind == "crafted-tap")
    bytes = craftedTap();
  if (bytes.empty()) {
    std::fprintf(stderr,
                 "usage: make_demo FILE [full|full-d71|full-d81|full-d80|"
                 "full-d82|full-t64|full-g64|full-gz|full-tap|full-lnx|"
                 "full-ark|p00|crafted-tap]\n");
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file ? 0 : 1;
}
