// The usage text and the failure message, spelled out once here so that a
// slip in the named texts shows.
#include "listing/messages.h"

#include "base/version.h"
#include "console/console_output.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(PrintUsage, TwoLines) {
  StringConsoleOutput out;
  printUsage(out);
  EXPECT_EQ(out.text(), std::string("Tavlex Image directory viewer V") +
                            Version +
                            "\r\nUsage: tvx <imagename> <switch>\r\n");
}

TEST(PrintNotFound, AlwaysOnALineOfItsOwn) {
  StringConsoleOutput fresh;
  printNotFound(fresh);
  EXPECT_EQ(fresh.text(), "File not found\r\n");
  StringConsoleOutput midLine;
  midLine.writePiece("-- More --");
  printNotFound(midLine);
  EXPECT_EQ(midLine.text(), "-- More --\r\nFile not found\r\n");
}

} // namespace
} // namespace tvx
