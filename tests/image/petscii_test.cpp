// The ordered translation rules: their overlaps and edges.
#include "image/petscii.h"

#include <gtest/gtest.h>
#include <set>

namespace tvx {
namespace {

TEST(TranslatePetscii, RuleOrderDecidesOverlaps) {
  struct Case {
    std::uint8_t in;
    std::optional<std::uint8_t> out;
  } cases[] = {
      {0x41, 0x41},
      {0x61, 0x61},
      {0x5C, 0x5C},
      {0x20, 0x20},
      {0x7F, 0x7F},
      {0x22, 0x22},
      // Graphics rules before the pass-through range.
      {0x5E, 0x18},
      {0x5F, 0x1B},
      // Shifted letters, with the graphics that take precedence.
      {0xC1, 'A'},
      {0xDA, 'Z'},
      {0xC5, 'E'},
      {0xC8, 'H'},
      {0xD4, 'T'},
      {0xC2, 0xB3},
      {0xD3, 0x03},
      {0xC3, 0xC4},
      {0xC4, 0xC4},
      {0xC6, 0xC4},
      {0xC9, 0xBF},
      {0xCA, 0xC0},
      {0xCB, 0xD9},
      {0xD5, 0xDA},
      {0xC0, 0xC4},
      {0xA4, 0xC4},
      {0xB0, 0xDA},
      {0xF0, 0xDA},
      {0xAE, 0xBF},
      {0xEE, 0xBF},
      {0xAD, 0xC0},
      {0xED, 0xC0},
      {0xBD, 0xD9},
      {0xFD, 0xD9},
      {0xA2, 0xDC},
      {0xB9, 0xDC},
      {0xAF, 0xDC},
      {0x14, 0x08},
      {0xEB, 0xC3},
      {0xF3, 0xB4},
      // Look-alikes that the rules do not list give nothing.
      {0xE2, std::nullopt},
      {0xF9, std::nullopt},
      {0xEF, std::nullopt},
      {0xE4, std::nullopt},
      {0xAB, std::nullopt},
      {0xB3, std::nullopt},
      {0xA0, std::nullopt},
      {0x00, std::nullopt},
      {0xFF, std::nullopt},
      {0x1F, std::nullopt},
      {0x80, std::nullopt},
      {0xDB, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.in));
    EXPECT_EQ(translatePetscii(c.in), c.out);
  }
}

TEST(TranslatePetscii, InvariantsOverEveryByte) {
  const std::set<unsigned> graphicRuleBytes = {
      0xC0, 0x5E, 0xD3, 0xB0, 0xD5, 0xF0, 0xAE, 0xC9, 0xEE,
      0xC2, 0xAD, 0xCA, 0xED, 0xBD, 0xCB, 0xFD, 0x5F, 0xA2,
      0xB9, 0xAF, 0xA4, 0xC3, 0xC4, 0xC6, 0x14, 0xEB, 0xF3};
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(testing::Message() << std::hex << b);
    auto out = translatePetscii(static_cast<std::uint8_t>(b));
    bool graphic = graphicRuleBytes.count(b) != 0;
    if (graphic) {
      // Every graphics rule yields a character.
      EXPECT_TRUE(out.has_value());
    } else if (b >= 0x20 && b <= 0x7F) {
      // The printable range passes through unchanged.
      EXPECT_EQ(out, static_cast<std::uint8_t>(b));
    } else if (b >= 0xC1 && b <= 0xDA) {
      // Shifted letters become their capitals.
      EXPECT_EQ(out, static_cast<std::uint8_t>(b - 0x80));
    } else {
      // No rule, no character: 0x00-0x1F but 0x14, 0x80-0xC0, 0xDB-0xFF
      // but the graphics, and the fill byte 0xA0 among them.
      EXPECT_FALSE(out.has_value());
    }
    // Of the control range only the arrows, the heart and the box reach
    // the screen, as glyphs; the fill byte is never a result.
    if (out && *out < 0x20) {
      EXPECT_TRUE(*out == 0x03 || *out == 0x08 || *out == 0x18 || *out == 0x1B);
    }
    if (out) {
      EXPECT_NE(*out, ShiftedSpace);
    }
  }
}

} // namespace
} // namespace tvx
