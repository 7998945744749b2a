// The window's scale at start: the largest whole scale whose frame fits in
// nine tenths of the usable desktop area, at least 1; an asked scale as
// asked while its frame fits the whole area, else the largest that does.
#include <gtest/gtest.h>

#include "pc/System.h"
#include "support/TestSupport.h"

namespace {

// Scale is the expected result for an area of Width by Height.
struct ScaleCase {
  const char* Name;
  int Width, Height;  // the usable area
  int Scale;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ScaleCase; a
// failure then shows the case's name instead of its raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.Name;
}

// The frame is 640 x 480 at scale 1. On 1920 x 1080 nine tenths are 1728 x 972, which hold 1280 x
// 960, so 2; with 1040 rows only 936 are left, so 1. A width of 1423 leaves 1280.7, just enough
// for 2, but 1422 leaves 1279.8.
const ScaleCase ScaleCases[] = {
    {"smaller than the frame", 600, 400, 1},
    {"the frame itself", 640, 480, 1},
    {"1024 x 768", 1024, 768, 1},
    {"1280 x 1024, 960 rows would not fit in 921", 1280, 1024, 1},
    {"1920 x 1080", 1920, 1080, 2},
    {"1920 x 1080 less a panel", 1920, 1040, 1},
    {"2560 x 1440", 2560, 1440, 2},
    {"3840 x 2160", 3840, 2160, 4},
    {"a wide and low area is held by its height", 7680, 1080, 2},
    {"a tall and narrow one by its width", 1440, 4000, 2},
    {"exactly nine tenths", 1423, 1067, 2},
    {"one pixel short of it", 1422, 1067, 1},
};

class StartScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(StartScale, LargestThatFitsNineTenths) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(FittingScale(c.Width, c.Height), c.Scale);
}

// gtest takes only letters, digits and underscores in a test's name and no duplicates, so the
// names with their blanks go through TestCaseName.
INSTANTIATE_TEST_SUITE_P(Cases, StartScale, ::testing::ValuesIn(ScaleCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

struct AskedCase {
  const char* Name;
  int Asked;
  int Width, Height;  // the usable area
  int Scale;
};

void PrintTo(const AskedCase& c, std::ostream* os) {
  *os << c.Name;
}

// Here the tenth is not held back: 2 needs 960 rows and stays on 1920 x 1040, where the start
// scale is 1. For 16 on 3840 x 2160 the width would allow 6, the height only 4.
const AskedCase AskedCases[] = {
    {"3 on 1920 x 1080 is lowered to 2", 3, 1920, 1080, 2},
    {"2 on 1920 x 1040 fits the whole area", 2, 1920, 1040, 2},
    {"3 on 1024 x 768 is lowered to 1", 3, 1024, 768, 1},
    {"16 on 3840 x 2160 is held by the height", 16, 3840, 2160, 4},
    {"exactly the area", 2, 1280, 960, 2},
    {"one row short", 2, 1280, 959, 1},
    {"one column short", 2, 1279, 960, 1},
    {"1 on an area smaller than the frame stays 1", 1, 600, 400, 1},
    {"4 on an area smaller than the frame is 1", 4, 600, 400, 1},
    {"1 on a large area", 1, 3840, 2160, 1},
};

class AskedScale : public ::testing::TestWithParam<AskedCase> {};

TEST_P(AskedScale, KeptWhileItFitsElseTheLargestThatFits) {
  const AskedCase& c = GetParam();
  EXPECT_EQ(ScaleWithin(c.Asked, c.Width, c.Height), c.Scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, AskedScale, ::testing::ValuesIn(AskedCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

}  // namespace
