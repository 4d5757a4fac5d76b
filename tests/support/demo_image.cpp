// A 30-file demo disk: mixed types, locked files, one splat file, so that a
// listing shows a page stop.
#include "support/demo_image.h"

namespace tvx::test {

D64Builder demoImage() {
  struct File {
    const char *name;
    std::uint8_t type;
    std::uint16_t blocks;
  };
  static const File files[] = {
      {"TVX DEMO", 0x82, 3},
      {"GALACTIC RAID", 0x82, 62},
      {"GALACTIC RAID.HI", 0x81, 2},
      {"PEBBLE VALLEY", 0x82, 51},
      {"PINBALL \xD3", 0x82, 64},
      {"SCORES", 0x81, 1},
      {"CASTLE DEMO", 0x82, 58},
      {"CASTLE DATA", 0x84, 24},
      {"MUSIC.SID", 0x82, 19},
      {"COPY 42", 0xC2, 12},
      {"MON $C000", 0x82, 17},
      {"README", 0x81, 6},
      {"NOTES", 0xC1, 4},
      {"CHESS", 0x82, 38},
      {"ORBIT CAB", 0x82, 41},
      {"CONFIG", 0x83, 1},
      {"FONT EDITOR", 0x82, 33},
      {"FONT.BIN", 0x82, 9},
      {"SPRITES", 0x82, 16},
      {"LOADER", 0xC2, 2},
      {"INTRO", 0x82, 27},
      {"HIGHWAY", 0x82, 34},
      {"\xB0\xC0\xC0\xC0\xAE", 0x82, 0},
      {"\xC2 ART \xC2", 0x82, 0},
      {"\xAD\xC0\xC0\xC0\xBD", 0x82, 0},
      {"LOST+FOUND", 0x02, 5},
      {"DISK NURSE", 0x82, 44},
      {"TYPE IN", 0x82, 7},
      {"BACKUP", 0x81, 39},
      {"END", 0x80, 0},
  };
  D64Builder image;
  image.diskName("TVX DEMO DISK").diskId("TV").dosType("2A");
  unsigned used = 0;
  for (const File &f : files) {
    image.addFile(f.name, f.type, f.blocks);
    used += f.blocks;
  }
  // Take the files' blocks from the free counts of the first tracks.
  for (unsigned track = 1; track <= 35 && used > 0; ++track) {
    if (track == 18)
      continue;
    unsigned sectors = D64Builder::sectorsOnTrack(track);
    unsigned take = used < sectors ? used : sectors;
    image.freeCount(track, static_cast<std::uint8_t>(sectors - take));
    used -= take;
  }
  return image;
}

} // namespace tvx::test
