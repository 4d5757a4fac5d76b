// A file's kind from its content: signatures first, then its length.
#include "image/image_kind.h"

#include <gtest/gtest.h>
#include <string>

namespace tvx {
namespace {

// The span views the string's own bytes, so a literal works here only because its temporary string
// lives until the whole call expression ends.
ImageShape shape(const std::string &start) {
  return shapeOf(std::span(reinterpret_cast<const std::uint8_t *>(start.data()),
                           start.size()));
}

TEST(ImageKind, SignaturesDecideTheShape) {
  EXPECT_EQ(shape("\x1F\x8B\x08"), ImageShape::Gzip);
  EXPECT_EQ(shape("PK\x03\x04"), ImageShape::Zip);
  EXPECT_EQ(shape("PK\x05\x06"), ImageShape::Zip); // an empty archive
  EXPECT_EQ(shape("GCR-1541"), ImageShape::G64);
  EXPECT_EQ(shape("\x43\x15\x41\x64"), ImageShape::X64);
  // Near misses: nothing at all, signatures cut short, and full-length ones with a wrong byte.
  for (const char *other : {"", "\x1F", "PK", "PK\x01\x02", "GCR-1571", "\x43"})
    EXPECT_EQ(shape(other), ImageShape::Plain) << other;
}

TEST(ImageKind, LengthsDecideTheLayout) {
  // The paired lengths differ by one byte per 256-byte sector: 174848 is 683 sectors, and 175531
  // is that plus 683.
  struct Case {
    std::uint64_t length;
    std::string_view kind;
    bool image; // as a zip member
  } cases[] = {
      {174848, "D64", true},  {175531, "D64", true},  {196608, "D64", true},
      {197376, "D64", true},  {205312, "D64", true},  {206114, "D64", true},
      {349696, "D71", true},  {351062, "D71", true},  {819200, "D81", true},
      {822400, "D81", true},  {0, "D64", false},      {174847, "D64", false},
      {349697, "D64", false}, {819201, "D64", false}, {2097152, "D64", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    // An unknown length still gets the D64 layout, so only isImageLength tells 174847 from a real
    // image.
    EXPECT_EQ(layoutForLength(c.length).kind(), c.kind);
    EXPECT_EQ(isImageLength(c.length), c.image);
  }
}

} // namespace
} // namespace tvx
