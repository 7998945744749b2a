// The window's scale at start: the largest whole scale whose frame fits in
// nine tenths of the usable desktop area, at least 1.
#include <gtest/gtest.h>

#include "pc/System.h"
#include "support/TestSupport.h"

namespace {

struct ScaleCase {
  const char* Name;
  int Width, Height;  // the usable area
  int Scale;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.Name;
}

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

INSTANTIATE_TEST_SUITE_P(Cases, StartScale, ::testing::ValuesIn(ScaleCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

}  // namespace
