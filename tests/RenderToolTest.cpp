// The map renderer in child processes: its pictures against the editor's own
// screen on the headless twin, the files it writes, its errors and options.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/Editor.h"
#include "platform/Backend.h"
#include "platform/headless/Headless.h"
#include "support/ChildEnd.h"
#include "support/PngFile.h"
#include "support/TestSupport.h"

namespace {

ChildEnd Render(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgramFile(VURN_RENDER, args, input);
}

std::string SampleMap() {
  return ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
}

// The editor's screen on the twin with `map` as map.txt after the keys.
std::vector<uint8_t> EditorScreen(const std::string& map, std::initializer_list<int> keys) {
  ScratchDir dir;
  WriteFileBytes("map.txt", map);
  ResetProgram();
  HeadlessKeys(keys);
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  uint8_t* p = &HeadlessLastFrame[0][0];
  return {p, p + sizeof HeadlessLastFrame};
}

// A picture's colour numbers, each as in the palette's standard order.
void ExpectIndexedPicture(const PngPicture& png, uint32_t width, uint32_t height) {
  ASSERT_TRUE(png.Read);
  EXPECT_EQ(png.Width, width);
  EXPECT_EQ(png.Height, height);
  EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.BitDepth, 4);
  EXPECT_EQ(png.Palette, std::vector<uint32_t>(PaletteRgb, PaletteRgb + 16));
}

TEST(RenderProgram, DrawsTheSampleAsTheEditorShowsItAfterLoading) {
  std::vector<uint8_t> editor = EditorScreen(SampleMap(), {13});
  ScratchDir dir;
  WriteFileBytes("level.txt", SampleMap());
  ChildEnd r = Render({"level.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, "");
  EXPECT_EQ(r.Stderr, "");
  PngPicture png = ReadPng("level.png");
  ASSERT_NO_FATAL_FAILURE(ExpectIndexedPicture(png, 640, 480));
  EXPECT_TRUE(png.Indices == editor);
}

TEST(RenderProgram, CursorIsTheBoxOfAMoveFromTheLoopsStart) {
  // Right from (31, 20): the box on (32, 20) in the clear brush's colour.
  std::vector<uint8_t> editor = EditorScreen(SampleMap(), {13, 0, 77});
  ScratchDir dir;
  WriteFileBytes("level.txt", SampleMap());
  ChildEnd r = Render({"--cursor", "32,20", "-o", "out.png", "level.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  PngPicture png = ReadPng("out.png");
  ASSERT_NO_FATAL_FAILURE(ExpectIndexedPicture(png, 640, 480));
  EXPECT_TRUE(png.Indices == editor);
  EXPECT_FALSE(std::filesystem::exists("level.png"));
}

TEST(RenderProgram, LfOnlyFileShowsWhatTheEditorShows) {
  std::string lf = SampleMap();
  std::erase(lf, '\r');
  std::vector<uint8_t> editor = EditorScreen(lf, {13});
  ScratchDir dir;
  WriteFileBytes("lf.txt", lf);
  ASSERT_EQ(Render({"lf.txt"}).ExitCode, 0);
  PngPicture png = ReadPng("lf.png");
  ASSERT_TRUE(png.Read);
  EXPECT_TRUE(png.Indices == editor);
}

TEST(RenderProgram, ScaleRepeatsEveryPixel) {
  ScratchDir dir;
  WriteFileBytes("level.txt", SampleMap());
  ASSERT_EQ(Render({"level.txt"}).ExitCode, 0);
  ChildEnd r = Render({"--scale", "3", "-o", "big.png", "level.txt"});
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  PngPicture one = ReadPng("level.png"), three = ReadPng("big.png");
  ASSERT_NO_FATAL_FAILURE(ExpectIndexedPicture(three, 1920, 1440));
  long differing = 0;
  for (uint32_t y = 0; y < 1440; ++y)
    for (uint32_t x = 0; x < 1920; ++x)
      differing += three.Indices[y * 1920 + x] != one.Indices[(y / 3) * 640 + x / 3];
  EXPECT_EQ(differing, 0);
}

TEST(RenderProgram, SeveralMapsEachBesideItsFileAndErrorsDoNotStopTheRest) {
  ScratchDir dir;
  std::filesystem::create_directory("maps");
  WriteFileBytes("maps/one.txt", SampleMap());
  WriteFileBytes("two", MapFileText(0, 0, {"#S X"}));
  WriteFileBytes("bad.txt", "x12 5\r\n");
  ChildEnd r = Render({"maps/one.txt", "missing.txt", "bad.txt", "two"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr,
            "vurnmap-render: missing.txt: No such file or directory\n"
            "vurnmap-render: bad.txt: the minimal score is no numeral (the editor stops with "
            "Runtime error 106)\n");
  EXPECT_TRUE(ReadPng("maps/one.png").Read);
  EXPECT_TRUE(ReadPng("two.png").Read);
  EXPECT_FALSE(std::filesystem::exists("bad.png"));
  EXPECT_FALSE(std::filesystem::exists("missing.png"));
}

TEST(RenderProgram, DashReadsStandardInputAndWritesStandardOutput) {
  ScratchDir dir;
  WriteFileBytes("level.txt", SampleMap());
  ASSERT_EQ(Render({"level.txt"}).ExitCode, 0);
  ChildEnd r = Render({"-"}, SampleMap());
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, ReadFileBytes("level.png"));
  ChildEnd named = Render({"-o", "in.png", "-"}, SampleMap());
  EXPECT_EQ(named.ExitCode, 0) << named.Stderr;
  EXPECT_EQ(ReadFileBytes("in.png"), ReadFileBytes("level.png"));
}

TEST(RenderProgram, UnwritablePictureIsAnErrorNamingIt) {
  ScratchDir dir;
  WriteFileBytes("level.txt", SampleMap());
  ChildEnd r = Render({"-o", "no/such/dir.png", "level.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "vurnmap-render: no/such/dir.png: No such file or directory\n");
  WriteFileBytes("pic.png", "not a map");
  ChildEnd self = Render({"pic.png"});
  EXPECT_EQ(self.ExitCode, 1);
  EXPECT_EQ(ReadFileBytes("pic.png"), "not a map");
  if (std::filesystem::exists("/dev/full")) {
    ChildEnd full = Render({"-o", "/dev/full", "level.txt"});
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_EQ(full.Stderr, "vurnmap-render: /dev/full: No space left on device\n");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "the device must stay";
  }
}

struct WrongUse {
  const char* Name;
  std::vector<std::string> Args;
};

void PrintTo(const WrongUse& c, std::ostream* out) {
  *out << c.Name;
}

const WrongUse WrongUses[] = {
    {"no map", {}},
    {"unknown option", {"--scal", "2", "a.txt"}},
    {"scale zero", {"--scale", "0", "a.txt"}},
    {"scale too big", {"--scale", "17", "a.txt"}},
    {"scale not a number", {"--scale", "2x", "a.txt"}},
    {"scale without value", {"a.txt", "--scale"}},
    {"cursor outside the map", {"--cursor", "64,0", "a.txt"}},
    {"cursor row outside the map", {"--cursor", "0,40", "a.txt"}},
    {"cursor without comma", {"--cursor", "3", "a.txt"}},
    {"one output for two maps", {"-o", "x.png", "a.txt", "b.txt"}},
};

class RenderWrongUseTest : public testing::TestWithParam<WrongUse> {};

TEST_P(RenderWrongUseTest, OneLineOnStandardErrorAndExitCode1) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  WriteFileBytes("b.txt", SampleMap());
  ChildEnd r = Render(GetParam().Args);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stdout, "");
  EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
  EXPECT_EQ(r.Stderr.rfind("vurnmap-render: ", 0), 0u) << r.Stderr;
  EXPECT_FALSE(std::filesystem::exists("a.png"));
}

INSTANTIATE_TEST_SUITE_P(Options, RenderWrongUseTest, testing::ValuesIn(WrongUses),
                         [](const testing::TestParamInfo<WrongUse>& info) {
                           return TestCaseName(info.param.Name);
                         });

TEST(RenderProgram, HelpAndVersion) {
  ChildEnd help = Render({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Stdout.rfind(
                "Usage: vurnmap-render [--scale N] [--cursor X,Y] [-o OUT.png] MAP...\n", 0),
            0u);
  ChildEnd version = Render({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "vurnmap-render " VURN_VERSION "\n");
}

}  // namespace
