// Tapes as recorded: the files the ROM saved, read back from their pulses
// in every version of the format, at the speeds real tapes run, past
// damage, lost copies and turbo loaders' pulses.
#include "image/tap.h"

#include "support/tap_builder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace tvx {
namespace {

using test::Bytes;
using test::TapBuilder;
using test::TapFile;

/// "BLOCKS NAME TYPE" an entry, the name's trailing blanks cut.
std::vector<std::string> entriesOf(const Bytes &tap) {
  EXPECT_TRUE(isTap(tap, tap.size()));
  std::unique_ptr<ImageReader> reader =
      readTap(std::make_unique<MemorySource>(tap));
  DiskHeader header = reader->readHeader();
  EXPECT_EQ(header.diskName, "");
  EXPECT_FALSE(header.hasId);
  EXPECT_FALSE(header.freeBlocks);
  std::vector<std::string> found;
  Directory &directory = reader->directory();
  while (!directory.ended()) {
    const SlotGroup group = directory.next();
    for (const DirectoryEntry &entry : group.entries()) {
      std::string name(entry.name());
      name.erase(name.find_last_not_of(' ') + 1);
      found.push_back(std::to_string(entry.blockCount) + " " + name + " " +
                      std::string(entry.typeText));
    }
  }
  return found;
}

TapFile program(std::string name, std::size_t length) {
  TapFile file;
  file.name = std::move(name);
  file.data.resize(length);
  for (std::size_t i = 0; i < length; ++i)
    file.data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return file;
}

TapFile dataFile(std::string name) {
  TapFile file;
  file.type = 4;
  file.start = 0x033C; // the tape buffer's
  file.name = std::move(name);
  return file;
}

TapFile endOfTape() {
  TapFile file;
  file.type = 5;
  return file;
}

/// A tape of two programs, a data file and the end-of-tape header.
Bytes romTape(std::uint8_t version, double speed) {
  TapFile fixed = program("LOADER", 3000);
  fixed.type = 3;
  return TapBuilder(version)
      .speed(speed)
      .file(program("GAME", 10000))
      .file(fixed)
      .file(dataFile("SCORES"))
      .file(endOfTape())
      .build();
}

const std::vector<std::string> RomEntries = {"40 GAME PRG", "12 LOADER PRG",
                                             "0 SCORES SEQ"};

TEST(Tap, FilesTheRomSavedInEveryVersionAndAtRealSpeeds) {
  for (unsigned version : {0u, 1u, 2u}) {
    // Real tapes run 15% slow and 20% fast, and worse.
    for (double speed : {0.7, 0.85, 1.0, 1.2, 1.3}) {
      SCOPED_TRACE("version " + std::to_string(version) + ", speed " +
                   std::to_string(speed));
      EXPECT_EQ(entriesOf(romTape(static_cast<std::uint8_t>(version), speed)),
                RomEntries);
    }
  }
  // Other versions are read as version 1.
  EXPECT_EQ(entriesOf(romTape(1, 1.0)), entriesOf([] {
              Bytes tap = romTape(1, 1.0);
              tap[12] = 7;
              return tap;
            }()));
}

TEST(Tap, ACopyListedOnceAndARepeatWhereItsFirstWasLost) {
  TapFile lost = program("LOST FIRST", 500);
  lost.loseFirstHeader = true;
  TapFile both = program("BOTH LOST", 500);
  both.loseFirstHeader = true;
  both.loseRepeatHeader = true;
  TapFile repeatLost = program("NO REPEAT", 500);
  repeatLost.loseRepeatHeader = true;
  TapFile shortCountdown = program("SHORT", 500);
  shortCountdown.countdown = 2;
  Bytes tap = TapBuilder()
                  .file(lost)
                  .file(both)
                  .file(repeatLost)
                  .file(shortCountdown)
                  .file(program("SHORT", 500)) // the same again
                  .build();
  EXPECT_EQ(entriesOf(tap),
            (std::vector<std::string>{"2 LOST FIRST PRG", "2 NO REPEAT PRG",
                                      "2 SHORT PRG", "2 SHORT PRG"}));
}

TEST(Tap, AProgramOfTheHeadersLengthIsNoHeader) {
  // Its data blocks have a header's shape: begun with a 1 and with a
  // matching check byte, they would pass for one.
  TapFile shaped = program("SHAPED", 192);
  shaped.data[0] = 1;
  for (std::size_t i = 5; i < 21; ++i)
    shaped.data[i] = 'X';
  EXPECT_EQ(
      entriesOf(TapBuilder().file(shaped).file(program("NEXT", 100)).build()),
      (std::vector<std::string>{"1 SHAPED PRG", "1 NEXT PRG"}));
  // Where its own repeat was lost, its data still is none.
  shaped.loseRepeatHeader = true;
  EXPECT_EQ(entriesOf(TapBuilder().file(shaped).build()),
            std::vector<std::string>{"1 SHAPED PRG"});
}

TEST(Tap, TurboLoadersNoiseAndNothing) {
  std::mt19937 random(64);
  std::vector<std::uint32_t> noise(20000);
  for (std::uint32_t &pulse : noise)
    pulse = static_cast<std::uint32_t>(100 + random() % 1500);
  // Near-leaders: runs of 63 pulses that almost carry a speed.
  std::vector<std::uint32_t> nearLeaders;
  for (int run = 0; run < 100; ++run)
    for (int i = 0; i < 63; ++i)
      nearLeaders.push_back(run % 2 ? 300 : 900);
  struct Case {
    const char *what;
    Bytes tap;
    std::vector<std::string> found;
  } cases[] = {
      {"no pulses", TapBuilder().build(), {}},
      {"noise alone", TapBuilder().raw(noise).build(), {}},
      {"files between noise",
       TapBuilder()
           .raw(noise)
           .file(program("ONE", 254))
           .raw(nearLeaders)
           .raw(noise)
           .file(program("TWO", 255))
           .raw(noise)
           .build(),
       {"2 ONE PRG", "2 TWO PRG"}},
      {"a leader alone", TapBuilder().leader(5000).build(), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entriesOf(c.tap), c.found);
  }
}

TEST(Tap, ACutTapeListsWhatCameBefore) {
  Bytes tap = TapBuilder().file(program("WHOLE", 100)).build();
  std::size_t whole = tap.size();
  Bytes more = TapBuilder().file(program("CUT", 100)).build();
  tap.insert(tap.end(), more.begin() + 20, more.end());
  // Into the second file's first header copy: its repeat is gone too.
  tap.resize(whole + 1500 + 150 * 20);
  EXPECT_EQ(entriesOf(tap), std::vector<std::string>{"1 WHOLE PRG"});
  // A long pulse's three bytes cut off end the tape.
  Bytes cut = TapBuilder().build();
  cut.push_back(0);
  cut.push_back(1);
  EXPECT_TRUE(entriesOf(cut).empty());
}

} // namespace
} // namespace tvx
