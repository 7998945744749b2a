// The renderer's pictures against the real window: for a fixture map, the
// PNG's pixels are the window's pixels after the editor drew the map, and a
// --cursor picture is the window after the matching arrow key.
#include "support/ChildEnd.h"
#include "support/PngFile.h"
#include "xwindow/XHarness.h"

using namespace xwindow;

namespace {

// Every glyph, crosses on the last column and row (whose ends are clipped or
// stay), bytes of no kind, and a start cell that the loaded cursor jumps to.
std::string GlyphMap() {
  std::vector<std::string> rows(MapHeight, "");
  rows[0] = "# X S . * 1 2 3 $ %" + std::string(44, ' ') + "X";
  rows[1] = "##XX SS..**\x01\x7f\xff";
  rows[20] = std::string(63, ' ') + "S";
  rows[38] = "X#S";
  rows[39] = "XS#" + std::string(60, '.') + "X";
  return MapFileText(-5, 9, rows);
}

std::string LfOnlyMap() {
  std::string text = SampleMap();
  std::erase(text, '\r');
  return text;
}

struct RenderCase {
  const char* Name;
  std::string (*Map)();
  std::vector<std::string> Options;
  Keys AfterEnter;
};

void PrintTo(const RenderCase& c, std::ostream* out) {
  *out << c.Name;
}

const RenderCase RenderCases[] = {
    {"SampleMap", SampleMap, {}, {}},
    {"GlyphMap", GlyphMap, {}, {}},
    {"LfOnlyMap", LfOnlyMap, {}, {}},
    {"CursorMovedRight", SampleMap, {"--cursor", "32,20"}, {Right}},
    {"CursorMovedUp", GlyphMap, {"--cursor", "31,19"}, {Up}},
};

class RenderWindowTest : public WindowTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderWindowTest, PictureIsTheWindowsPixels) {
  const RenderCase& c = GetParam();
  ScratchDir pictures;
  WriteFileBytes(pictures.Path + "/level.txt", c.Map());
  std::vector<std::string> args = c.Options;
  args.insert(args.end(), {"-o", pictures.Path + "/level.png", pictures.Path + "/level.txt"});
  ChildEnd rendered = RunProgramFile(VURN_RENDER, args);
  ASSERT_EQ(rendered.ExitCode, 0) << rendered.Stderr;
  PngPicture png = ReadPng(pictures.Path + "/level.png");
  ASSERT_TRUE(png.Read);
  ASSERT_EQ(png.Width, static_cast<uint32_t>(Width));
  ASSERT_EQ(png.Height, static_cast<uint32_t>(Height));
  Picture want(Width * Height);
  for (size_t i = 0; i < want.size(); ++i) want[i] = png.Palette.at(png.Indices[i]);

  WriteFileBytes(RealDir.Path + "/map.txt", c.Map());
  ASSERT_NO_FATAL_FAILURE(Launch(false));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r") + c.AfterEnter));
  ExpectWindowShows(want, "the map was drawn");
}

INSTANTIATE_TEST_SUITE_P(Maps, RenderWindowTest, ::testing::ValuesIn(RenderCases),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
