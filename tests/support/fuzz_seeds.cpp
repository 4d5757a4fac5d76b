// Seeds: images made by the image builder, and terminal input.
#include "support/fuzz_seeds.h"

#include "support/archive_builder.h"
#include "support/demo_image.h"
#include "support/g64_builder.h"
#include "support/image_builder.h"
#include "support/scene_builder.h"
#include "support/tap_builder.h"
#include "support/tape_builder.h"

#include <string_view>

namespace tvx::test {
namespace {

// The first byte of each says where the fuzzer splits the rest in two.
const std::string_view InputSeeds[] = {
    "\x05"
    "ab\x1b[A\x1b", // keys, a cursor key, Escape
    "\x03"
    "\x1b[<0;12;5M\x1b[<0;12;5m", // SGR press and release
    "\x07"
    "\x1b[<64;1;1M\x1b[<2;1;1M", // wheel, then right
    "\x02"
    "\x1b[M !!\x1b[M#!!", // legacy press and release
    "\x01"
    "\x1b\x1b\x1b[<0;1;1M", // Escape, Escape, a report
    "\x04"
    "\x1b[?62;22c\x1b[0n\x1bOP\x1bx", // answers to queries, SS3, Alt
    "\x06"
    "\x1b[<256;10;5M\x1b[M \x03", // too big a code, cut report
};

std::vector<FuzzSeed> inputSeeds() {
  std::vector<FuzzSeed> seeds;
  for (std::string_view seed : InputSeeds)
    seeds.push_back({"input" + std::to_string(seeds.size() + 1),
                     std::vector<std::uint8_t>(seed.begin(), seed.end())});
  return seeds;
}

std::vector<FuzzSeed> listingSeeds() {
  std::vector<FuzzSeed> seeds;
  auto add = [&seeds](std::string name, const D64Builder &image) {
    seeds.push_back({std::move(name), image.bytes()});
  };
  add("demo.d64", demoImage());
  add("blank.d64", D64Builder());
  D64Builder full;
  add("full.d64", full.addFiles(144));
  D64Builder loop;
  loop.addFiles(20).link(D64Builder::directorySector(2),
                         D64Builder::directorySector(0));
  add("loop.d64", loop);
  D64Builder cut;
  add("cut.d64", cut.addFiles(9).truncate(D64Builder::offsetOf(18, 3)));
  D64Builder wide;
  wide.resize(196608).addFiles(3).link({18, 1}, {40, 16});
  wide.setBytes(D64Builder::offsetOf(40, 16) + 2,
                std::string("\x85\x11\x00\x5F\xD3\xC0", 6));
  add("wide.d64", wide);
  // Tapes, and the start of an 8050 disk up to its first directory
  // sectors, which every input is also read as.
  seeds.push_back(
      {"tape.t64", TapeBuilder().slotCount(30).addFiles(12).build()});
  Bytes lying = TapeBuilder().slotCount(65535).usedCount(0).addFiles(3).build();
  lying.resize(64 + 32 * 40);
  seeds.push_back({"lying.t64", lying});
  Bytes pet = D80Builder().diskName("PET").addFiles(12).bytes();
  pet.resize(D80Builder::offsetOf(39, 8));
  seeds.push_back({"start.d80", pet});
  // The tapes as recorded and the scene's archives, small enough for the
  // fuzzer's length.
  TapFile game;
  game.name = "GAME";
  game.data.assign(300, 0x4C);
  TapFile shaped;
  shaped.name = "SHAPED";
  shaped.data.assign(192, 1);
  seeds.push_back({"rom.tap", TapBuilder().file(game).file(shaped).build()});
  seeds.push_back(
      {"half-waves.tap", TapBuilder(2).speed(1.2).file(game).build()});
  seeds.push_back(
      {"games.lnx",
       lynxOf(
           {{.name = "ONE", .length = 600},
            {.name = "TWO", .type = 'R', .length = 300, .recordSize = 30}})});
  seeds.push_back({"games.ark",
                   arkiveOf({{.name = "ONE", .length = 600},
                             {.name = "TWO", .typeByte = 0xC1, .length = 9}})});
  seeds.push_back({"game.p00", pc64Of("GAME", 500, 0)});
  return seeds;
}

std::vector<FuzzSeed> g64Seeds() {
  Bytes small = D64Builder().diskName("GCR").addFiles(10).bytes();
  return {
      {"intact.g64", G64Builder(small).build()},
      {"damaged.g64", G64Builder(small)
                          .dropSector(18, 1)
                          .damageData(18, 4)
                          .rotate(18, 1000)
                          .shiftBits(17, 3)
                          .build()},
      {"lying.g64", G64Builder(small)
                        .trackOffset(18, 0x7FFFFFF0)
                        .trackLength(19, 65535)
                        .build()},
  };
}

/// A container's bytes after its signature: the container fuzzer puts the
/// signature back, chosen by the first byte.
FuzzSeed afterSignature(std::string name, std::uint8_t choice, Bytes file,
                        std::size_t signature) {
  Bytes seed{choice};
  seed.insert(seed.end(), file.begin() + static_cast<std::ptrdiff_t>(signature),
              file.end());
  return {std::move(name), std::move(seed)};
}

std::vector<FuzzSeed> containerSeeds() {
  constexpr std::uint8_t GzipChoice = 0, ZipChoice = 1, TarChoice = 2;
  Bytes small = D64Builder().diskName("PACKED").addFiles(9).bytes();
  ZipBuilder::Member lying;
  lying.name = "lying.d64";
  lying.content = small;
  lying.claimedCompressedSize = 0xFFFFFFFF;
  lying.claimedLocalHeader = 3;
  return {
      afterSignature("plain.gz", GzipChoice, gzipOf(small), 2),
      afterSignature("fields.gz", GzipChoice,
                     gzipOf(small, {true, true, true, true}), 2),
      afterSignature("two.zip", ZipChoice,
                     ZipBuilder()
                         .add("a.d64", small)
                         .add("b.txt", Bytes(50, 'b'), ZipBuilder::Stored)
                         .add("c.d64", small, ZipBuilder::Stored)
                         .build(),
                     4),
      afterSignature("lying.zip", ZipChoice,
                     ZipBuilder().add(lying).claimEntries(9).build(), 4),
      afterSignature(
          "zip64.zip", ZipChoice,
          ZipBuilder().add("a.d64", small).zip64().dataDescriptors().build(),
          4),
      // A tar's signature is put back over its first header.
      afterSignature("two.tar", TarChoice,
                     TarBuilder()
                         .add("a.d64", small)
                         .add("notes.txt", Bytes(600, 'n'))
                         .build(),
                     0),
  };
}

} // namespace

std::vector<FuzzSeed> fuzzSeeds(const std::string &fuzzer) {
  if (fuzzer == "listing")
    return listingSeeds();
  if (fuzzer == "input")
    return inputSeeds();
  if (fuzzer == "g64")
    return g64Seeds();
  if (fuzzer == "container")
    return containerSeeds();
  return {};
}

} // namespace tvx::test
