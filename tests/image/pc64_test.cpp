// PC64 files: the name from the header, the type from the file's name or
// the record size, the blocks from the content's length.
#include "image/pc64.h"

#include "support/decoded.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::Bytes;

std::vector<std::string> entriesOf(const Bytes &file, std::string_view name) {
  EXPECT_TRUE(file.size() < 8 || isPc64(file));
  std::unique_ptr<ImageReader> reader =
      readPc64(std::make_unique<MemorySource>(file), name);
  reader->readHeader();
  return test::entryLines(*reader);
}

TEST(Pc64, OneEntryTypedByItsName) {
  struct Case {
    const char *what;
    Bytes file;
    std::string_view name;
    std::string entry;
  } cases[] = {
      {"a program", test::pc64Of("GAME", 3000), "GAME.P00", "12 GAME PRG"},
      {"any case, any number", test::pc64Of("TEXT", 10), "text.s17",
       "1 TEXT SEQ"},
      {"a user file", test::pc64Of("U", 254), "DISKS/U.U00", "1 U USR"},
      {"deleted", test::pc64Of("D", 255), "D.D00", "2 D DEL"},
      // A relative file: a side sector for each 120 data blocks or part.
      {"95 data blocks", test::pc64Of("R", 95 * 254, 40), "R.R00", "96 R REL"},
      {"121 data blocks", test::pc64Of("R", 121 * 254, 40), "R.R00",
       "123 R REL"},
      {"the name's ending wins", test::pc64Of("P", 10, 40), "P.P00", "1 P PRG"},
      {"no ending: the record size", test::pc64Of("R", 254, 40), "member",
       "2 R REL"},
      {"no ending and no record size", test::pc64Of("P", 254), "P.PRG",
       "1 P PRG"},
      {"empty", test::pc64Of("NOTHING", 0), "X.P00", "0 NOTHING PRG"},
      {"shorter than its header",
       Bytes{'C', '6', '4', 'F', 'i', 'l', 'e', 0, 'A', 'B'}, "X.P00",
       "0 AB PRG"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entriesOf(c.file, c.name), std::vector<std::string>{c.entry});
  }
}

} // namespace
} // namespace tvx
