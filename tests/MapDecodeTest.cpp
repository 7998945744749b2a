// Reading map bytes into a grid of the caller's, for programs that keep maps
// of their own: the same rules as the editor's load, and the editor's
// program-wide map left alone.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/Editor.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/MapReading.h"
#include "support/TestSupport.h"

namespace {
TEST(MapDecode, IntoACallersGridTheSameAsTheLoadAndNothingElse) {
  std::string text = MapFileText(65537, 5, {"#S  S", "", "  S X"});
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  ResetProgram();
  std::memset(Map, 'q', sizeof Map);
  CursorX = 7;
  CursorY = 8;
  MinScore = 9;
  static MapRead read;
  ASSERT_TRUE(DecodeMapGrid(bytes, static_cast<long>(text.size()), read));
  EXPECT_EQ(read.MinScore, 1);
  EXPECT_EQ(read.ExactScore, 65537);
  EXPECT_TRUE(read.StartFound);
  EXPECT_EQ(read.StartX, 2);
  EXPECT_EQ(read.StartY, 2);
  // The editor's state is untouched.
  EXPECT_EQ(Map[0][0], 'q');
  EXPECT_EQ(CursorX, 7);
  EXPECT_EQ(CursorY, 8);
  EXPECT_EQ(MinScore, 9);
  // And the grid is what the editor's own decode reads.
  ASSERT_TRUE(DecodeMapFile(bytes, static_cast<long>(text.size())));
  EXPECT_EQ(std::memcmp(read.Grid, Map, sizeof Map), 0);
  EXPECT_EQ(MinScore, 1);
  EXPECT_EQ(CursorX, 2);
  EXPECT_EQ(CursorY, 2);
}

TEST(MapDecode, NoStartAndNoNumeral) {
  static MapRead read;
  std::memset(read.Grid, 'q', sizeof read.Grid);
  std::string bad = "x12 5\r\n";
  EXPECT_FALSE(DecodeMapGrid(reinterpret_cast<const uint8_t*>(bad.data()),
                             static_cast<long>(bad.size()), read));
  EXPECT_EQ(read.Grid[0][0], 'q') << "a first number that is no numeral leaves the grid";
  ASSERT_TRUE(DecodeMapGrid(nullptr, 0, read));
  EXPECT_FALSE(read.StartFound);
  EXPECT_EQ(read.MinScore, 0);
  EXPECT_EQ(read.ExactScore, 0);
  EXPECT_EQ(read.Grid[39][63], 26) << "cells beyond the end read as 26";
}
}  // namespace
