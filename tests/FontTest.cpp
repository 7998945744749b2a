// Checks on the shape of the 8 x 8 character set: which codes are drawn,
// that glyphs are told apart, and that they keep to the shared layout.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "pc/Font.h"

namespace {

bool GlyphIsBlank(int Code) {
  for (int Row = 0; Row < 8; ++Row)
    if (Font8x8[Code][Row] != 0) return false;
  return true;
}

std::string CodeName(int Code) {
  std::string Name = "code " + std::to_string(Code);
  if (Code > 32 && Code < 127) Name += std::string(" '") + static_cast<char>(Code) + "'";
  return Name;
}

}  // namespace

TEST(Font8x8, OnlyVisiblePrintableCharactersHavePixels) {
  for (int Code = 0; Code < 256; ++Code) {
    const bool Visible = Code >= 33 && Code <= 126;
    EXPECT_EQ(!GlyphIsBlank(Code), Visible) << CodeName(Code);
  }
}

TEST(Font8x8, PrintableGlyphsAreAllDifferent) {
  for (int First = 32; First <= 126; ++First)
    for (int Second = First + 1; Second <= 126; ++Second)
      EXPECT_NE(std::memcmp(Font8x8[First], Font8x8[Second], 8), 0)
          << CodeName(First) << " and " << CodeName(Second) << " look the same";
}

TEST(Font8x8, BottomRowAndRightColumnStayClear) {
  // The underscore runs along the bottom and joins up with its neighbours.
  const std::string AllowedToUseEdges = "_";
  for (int Code = 32; Code <= 126; ++Code) {
    if (AllowedToUseEdges.find(static_cast<char>(Code)) != std::string::npos) continue;
    EXPECT_EQ(Font8x8[Code][7], 0) << CodeName(Code) << " uses row 7";
    for (int Row = 0; Row < 8; ++Row)
      EXPECT_EQ(Font8x8[Code][Row] & 0x01, 0) << CodeName(Code) << " uses bit 0 in row " << Row;
  }
}

TEST(Font8x8, LettersAndDigitsSitOnRowFiveWithDescendersOnRowSix) {
  const std::string Descenders = "gjpqy";
  for (int Code = 32; Code <= 126; ++Code) {
    if (!std::isalnum(Code)) continue;
    const bool Descends = Descenders.find(static_cast<char>(Code)) != std::string::npos;
    EXPECT_NE(Font8x8[Code][5], 0) << CodeName(Code) << " does not reach the baseline";
    EXPECT_EQ(Font8x8[Code][6] != 0, Descends) << CodeName(Code) << " row 6";
  }
}
