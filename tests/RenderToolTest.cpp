// The map renderer in child processes: its pictures against the editor's own
// screen on the headless twin, the files it writes, its errors and options.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "backends/headless/Headless.h"
#include "common/ToolFiles.h"
#include "editor/Editor.h"
#include "os/FileCalls.h"
#include "pc/Backend.h"
#include "pc/Colours.h"
#include "pc/Font.h"
#include "support/ChildEnd.h"
#include "support/PngFile.h"
#include "support/TestSupport.h"

namespace {

// Runs the renderer as a child process, with `input` for its standard input. Tests pass relative
// names, so the scratch folder with the maps has to be the working folder before this is called.
ChildEnd Render(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgramFile(VURN_RENDER, args, input);
}

std::string SampleMap() {
  return ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
}

// The editor's screen on the twin with `map` as map.txt after the keys.
std::vector<uint8_t> EditorScreen(const std::string& map, std::initializer_list<int> keys) {
  // The scratch folder lasts only for this call, so the tests take the editor's screen first and
  // then open a folder of their own for the renderer.
  ScratchDir dir;
  WriteFileBytes("map.txt", map);
  ResetProgram();
  HeadlessKeys(keys);
  // The editor runs until the scripted keys are used up, and that end is the expected one. The
  // last frame then still holds the screen after the final key.
  EXPECT_EQ(RunProgram(), HeadlessKeysRanOut);
  uint8_t* p = &HeadlessLastFrame[0][0];
  // Copies the whole frame out as one flat run of pixels, one byte each and row after row, which
  // is the layout that `PngPicture::Indices` is compared in.
  return {p, p + sizeof HeadlessLastFrame};
}

// A picture's colour numbers, each as in the palette's standard order.
void ExpectIndexedPicture(const PngPicture& png, uint32_t width, uint32_t height) {
  // A fatal failure ends only this helper, not the test that called it. Callers therefore wrap the
  // call in ASSERT_NO_FATAL_FAILURE before they index pixels, which would go out of range in a
  // picture of another size.
  ASSERT_TRUE(png.Read);
  EXPECT_EQ(png.Width, width);
  EXPECT_EQ(png.Height, height);
  EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.BitDepth, 4);
  // Four bits a pixel give 16 colour numbers, and the whole table of 16 has to match in order.
  // Equal indices mean equal colours only because of this.
  EXPECT_EQ(png.Palette, std::vector<uint32_t>(PaletteRgb, PaletteRgb + 16));
}

// With no options the picture takes the map's name with .png for its ending, and a good run says
// nothing on either output stream.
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
  // With -o the picture goes to the named file alone; the default name must not be written as
  // well.
  EXPECT_FALSE(std::filesystem::exists("level.png"));
}

TEST(RenderProgram, LfOnlyFileShowsWhatTheEditorShows) {
  std::string lf = SampleMap();
  // Both the editor and the renderer get the same text without carriage returns, so the test
  // compares how the two read such a file, not how it differs from the CRLF one.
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
  // The loop below indexes by these sizes, so they are checked first. Pixel (x, y) of the large
  // picture must equal (x / 3, y / 3) of the small one: (1919, 1439) comes from (639, 479).
  long differing = 0;
  for (uint32_t y = 0; y < 1440; ++y)
    for (uint32_t x = 0; x < 1920; ++x)
      differing += three.Indices[y * 1920 + x] != one.Indices[(y / 3) * 640 + x / 3];
  EXPECT_EQ(differing, 0);
}

// Maps are handled in argument order, and one failure makes the exit code 1 without holding back
// the others. Each picture lands in its map's own folder, and a name without an ending, like
// `two`, simply gains .png.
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

// A map from standard input has no name to derive a picture from, so the picture goes to standard
// output unless -o names a file. Comparing bytes shows that all the ways write the same PNG, not
// merely the same pixels.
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
  // The default picture of a map called pic.png is pic.png again. The run has to fail and leave
  // the map's bytes alone.
  WriteFileBytes("pic.png", "not a map");
  ChildEnd self = Render({"pic.png"});
  EXPECT_EQ(self.ExitCode, 1);
  EXPECT_EQ(ReadFileBytes("pic.png"), "not a map");
  // Writes to /dev/full fail with "no space left", where the system has that device. A writer that
  // swaps in a new file by renaming could replace the device node itself, hence the check that it
  // is still a character device.
  if (std::filesystem::exists("/dev/full")) {
    ChildEnd full = Render({"-o", "/dev/full", "level.txt"});
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_EQ(full.Stderr, "vurnmap-render: /dev/full: No space left on device\n");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "the device must stay";
  }
}

// ---- Outputs that never destroy an input or an earlier picture ----

struct Refusal {
  const char* Name;
  std::function<void()> Arrange;  // in a scratch folder holding a.txt
  std::vector<std::string> Args;
  std::string Stderr;
};

// GoogleTest finds this overload through the type's namespace and uses it in failure messages;
// without it the parameter would be printed as raw bytes.
void PrintTo(const Refusal& c, std::ostream* out) {
  *out << c.Name;
}

// Two refusals are covered: the output is one of the maps, or it exists and is no PNG. Being a map
// is told first, as a.png shows, which is both. Identity goes by the file and not by its spelling,
// so d/../a.txt, hard links and symbolic links are all recognised. The eight signature bytes on
// their own do not pass as a PNG.
const Refusal Refusals[] = {
    {"output onto its map",
     [] {},
     {"-o", "a.txt", "a.txt"},
     "vurnmap-render: a.txt: is the map a.txt itself; name another picture\n"},
    {"output onto its map by another path",
     [] { std::filesystem::create_directory("d"); },
     {"-o", "d/../a.txt", "a.txt"},
     "vurnmap-render: d/../a.txt: is the map a.txt itself; name another picture\n"},
    {"output through a hard link",
     [] { std::filesystem::create_hard_link("a.txt", "hard.png"); },
     {"-o", "hard.png", "a.txt"},
     "vurnmap-render: hard.png: is the map a.txt itself; name another picture\n"},
    {"output through a symbolic link",
     [] { std::filesystem::create_symlink("a.txt", "soft.png"); },
     {"--output=soft.png", "a.txt"},
     "vurnmap-render: soft.png: is the map a.txt itself; name another picture\n"},
    {"map through a symbolic link",
     [] { std::filesystem::create_symlink("a.txt", "link.txt"); },
     {"-o", "a.txt", "link.txt"},
     "vurnmap-render: a.txt: is the map link.txt itself; name another picture\n"},
    {"default name of a map named png",
     [] { std::filesystem::copy_file("a.txt", "a.png"); },
     {"a.png"},
     "vurnmap-render: a.png: is the map a.png itself; name another picture\n"},
    {"picture of one map onto another",
     [] { std::filesystem::copy_file("a.txt", "b.png"); },
     {"b.txt", "b.png"},
     "vurnmap-render: b.png: is the map b.png itself; name another picture\n"
     "vurnmap-render: b.png: its picture b.png would replace that of b.txt; draw it alone with "
     "-o\n"},
    {"sheet onto a map",
     [] { std::filesystem::copy_file("a.txt", "b.txt"); },
     {"--sheet", "b.txt", "a.txt", "b.txt"},
     "vurnmap-render: b.txt: is the map b.txt itself; name another picture\n"},
    {"output onto another map",
     [] { std::filesystem::copy_file("a.txt", "level02.txt"); },
     {"-o", "level02.txt", "a.txt"},
     "vurnmap-render: level02.txt: is no PNG picture, so it is not replaced; name another "
     "picture\n"},
    {"output onto a text",
     [] { WriteFileBytes("notes.png", "my notes"); },
     {"--output=notes.png", "a.txt"},
     "vurnmap-render: notes.png: is no PNG picture, so it is not replaced; name another "
     "picture\n"},
    {"default name onto a text",
     [] { WriteFileBytes("a.png", "my notes"); },
     {"a.txt"},
     "vurnmap-render: a.png: is no PNG picture, so it is not replaced; name another picture\n"},
    {"output onto an empty file",
     [] { WriteFileBytes("empty.png", ""); },
     {"-o", "empty.png", "a.txt"},
     "vurnmap-render: empty.png: is no PNG picture, so it is not replaced; name another "
     "picture\n"},
    {"output onto a file that only begins like a PNG",
     [] { WriteFileBytes("cut.png", std::string("\x89PNG\r\n\x1a\n", 8)); },
     {"-o", "cut.png", "a.txt"},
     "vurnmap-render: cut.png: is no PNG picture, so it is not replaced; name another "
     "picture\n"},
    {"output through a link onto a text",
     [] {
       // The link's target is the text, so the check has to look through the link. The test
       // afterwards reads both names and expects the old notes under each.
       WriteFileBytes("notes.txt", "my notes");
       std::filesystem::create_symlink("notes.txt", "link.png");
     },
     {"-o", "link.png", "a.txt"},
     "vurnmap-render: link.png: is no PNG picture, so it is not replaced; name another "
     "picture\n"},
    {"sheet onto a text",
     [] { WriteFileBytes("sheet.png", "my notes"); },
     {"--sheet", "sheet.png", "a.txt"},
     "vurnmap-render: sheet.png: is no PNG picture, so it is not replaced; name another "
     "picture\n"},
};

class RenderRefusalTest : public testing::TestWithParam<Refusal> {};

// Takes a copy of the folder's files before the run and compares them byte for byte afterwards, so
// a refusal that came after the output was opened for writing would show up as a changed file.
TEST_P(RenderRefusalTest, ExitCode1AndEveryMapAsItWas) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  GetParam().Arrange();
  std::map<std::string, std::string> before;
  // `is_regular_file` follows symbolic links, so a link to a map is recorded under its own name
  // too, while folders such as `d` are passed over.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.is_regular_file()) before[entry.path().filename()] = ReadFileBytes(entry.path());
  // This row needs a second map that its `Arrange` does not make. It is added to the disk and to
  // the snapshot together; the comma keeps both under the `if`. The row is found by its text, so
  // renaming it in the table means renaming it here.
  if (std::string(GetParam().Name) == "picture of one map onto another")
    WriteFileBytes("b.txt", SampleMap()), before["b.txt"] = SampleMap();
  ChildEnd r = Render(GetParam().Args);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, GetParam().Stderr);
  for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFileBytes(name), bytes) << name;
}

// The row's name becomes part of the test's name. GoogleTest wants those unique and free of
// spaces, so the readable text goes through `TestCaseName`.
INSTANTIATE_TEST_SUITE_P(Outputs, RenderRefusalTest, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return TestCaseName(info.param.Name);
                         });

// Map and output are the same device here, yet the run succeeds: the rule against drawing over a
// map is not applied to /dev/null. The shell passes its first argument after the script as `$0`,
// and `exec` makes the exit code the renderer's own.
TEST(RenderOutputs, ADeviceMayBeBothMapAndPicture) {
  ScratchDir dir;
  ChildEnd r =
      RunProgramFile("/bin/sh", {"-c", "exec \"$0\" -o - /dev/null > /dev/null", VURN_RENDER});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
}

// The map is given as "-", so there is no path to compare with a.txt. The refusal has to come from
// the identity of the file that the shell opened as standard input, and the message calls it by
// that role.
TEST(RenderOutputs, StandardInputThatIsTheOutputsFileIsRefused) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  ChildEnd r = RunProgramFile("/bin/sh", {"-c", "exec \"$0\" -o a.txt - < a.txt", VURN_RENDER});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr,
            "vurnmap-render: a.txt: is the map standard input itself; name another picture\n");
  EXPECT_EQ(ReadFileBytes("a.txt"), SampleMap());
}

// The names in a folder, but for the scratch folder's own bookkeeping.
std::set<std::string> FolderNames(const std::string& folder = ".") {
  // A set makes the result independent of the order in which the system lists a folder, so two
  // listings can be compared directly to find files left behind.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename());
  return names;
}

// A small PNG that stands for an earlier picture.
std::string EarlierPicture() {
  // Works in a scratch folder of its own and hands back only the bytes. Tests call it before
  // opening their own folder, then write the bytes where the earlier picture should stand.
  ScratchDir dir;
  WriteFileBytes("m.txt", MapFileText(0, 0, {"#"}));
  EXPECT_EQ(Render({"m.txt"}).ExitCode, 0);
  return ReadFileBytes("m.png");
}

// The first run fails part way and must leave the old picture and no temporary file. The second
// run, without the limit, must succeed with the same folder listing and the old permissions.
TEST(RenderOutputs, AFailedPictureKeepsTheEarlierOneAndLeavesNothingBehind) {
  const std::string earlier = EarlierPicture();
  ScratchDir dir;
  WriteFileBytes("level.txt", SampleMap());
  WriteFileBytes("level.png", earlier);
  // Taken when the map and the earlier picture are both in place, so a stray file from either run
  // below makes the sets differ.
  std::set<std::string> names = FolderNames();
  // A file size limit below the picture's size: the write fails part way.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards.
  small.rlim_cur = 1000;
  // Going over the limit normally kills a process with SIGXFSZ. An ignored signal stays ignored
  // across exec, so in the child the write fails with "File too large" instead, and the renderer
  // can report it.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ChildEnd r = Render({"level.txt"});
  // The limit applies to this test process too, so it is lifted as soon as the child has ended and
  // before anything else is written.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "vurnmap-render: level.png: File too large\n");
  EXPECT_EQ(ReadFileBytes("level.png"), earlier);
  EXPECT_EQ(FolderNames(), names);
  // Without the limit the picture replaces the earlier one, keeping its mode.
  chmod("level.png", 0640);
  ASSERT_EQ(Render({"level.txt"}).ExitCode, 0);
  EXPECT_TRUE(ReadPng("level.png").Read);
  struct stat st;
  ASSERT_EQ(stat("level.png", &st), 0);
  // The mask drops the file type bits and keeps the permission bits along with set-user, set-group
  // and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderNames(), names);
}

// Renaming a new file over shot.png would turn the link into a plain file. The new picture has to
// take the place of the link's target instead, with nothing extra left in the target's folder.
TEST(RenderOutputs, APictureThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  const std::string earlier = EarlierPicture();
  ScratchDir dir;
  WriteFileBytes("level.txt", SampleMap());
  std::filesystem::create_directory("pictures");
  WriteFileBytes("pictures/level.png", earlier);
  std::filesystem::create_symlink("pictures/level.png", "shot.png");
  ASSERT_EQ(Render({"-o", "shot.png", "level.txt"}).ExitCode, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("shot.png"));
  EXPECT_TRUE(ReadPng("pictures/level.png").Read);
  EXPECT_EQ(FolderNames("pictures"), std::set<std::string>{"level.png"});
}

TEST(RenderOutputs, AMapThatIsNoRegularFileHasItsPictureInTheWorkingFolder) {
  ScratchDir dir;
  // A file of that name might already be on the machine, so the test asks whether its presence
  // changed, not whether it is absent.
  bool hadDevPicture = std::filesystem::exists("/dev/null.png");
  ChildEnd r = Render({"/dev/null"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_TRUE(ReadPng("null.png").Read);
  EXPECT_EQ(std::filesystem::exists("/dev/null.png"), hadDevPicture);
  // The same rule for standard input given by its path: the picture is named after the last part
  // of the path and put in the working folder.
  ChildEnd pipe = Render({"/dev/stdin"}, SampleMap());
  EXPECT_EQ(pipe.ExitCode, 0) << pipe.Stderr;
  EXPECT_TRUE(ReadPng("stdin.png").Read);
}

// lv.txt and lv.map both lead to lv.png, and ./lv.txt leads to the same file by another spelling.
// The first map given gets the picture, and each later one is refused with its own line.
TEST(RenderOutputs, TwoMapsThatWouldWriteOnePictureDrawOnlyTheFirst) {
  ScratchDir dir;
  WriteFileBytes("lv.txt", SampleMap());
  WriteFileBytes("lv.map", MapFileText(0, 0, {"#S X"}));
  // Draws the first map under another name as a reference. lv.png must equal it in the end, which
  // proves that neither later argument drew over it.
  ASSERT_EQ(Render({"-o", "first.png", "lv.txt"}).ExitCode, 0);
  ChildEnd r = Render({"lv.txt", "lv.map", "./lv.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr,
            "vurnmap-render: lv.map: its picture lv.png would replace that of lv.txt; draw it "
            "alone with -o\n"
            "vurnmap-render: ./lv.txt: its picture ./lv.png would replace that of lv.txt; draw it "
            "alone with -o\n");
  EXPECT_EQ(ReadFileBytes("lv.png"), ReadFileBytes("first.png"));
}

// The line break in the name is shown as the four characters \x0A, so one error stays one line for
// whoever reads the output by lines.
TEST(RenderOutputs, NamesWithControlBytesStayOnTheirLine) {
  ScratchDir dir;
  ChildEnd r = Render({"a\nb.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "vurnmap-render: a\\x0Ab.txt: No such file or directory\n");
}

// ---- Sheets ----

// The picture's pixels in a rectangle, row by row.
std::vector<uint8_t> Cut(const PngPicture& png, uint32_t left, uint32_t top, uint32_t width,
                         uint32_t height) {
  // The rectangle has to lie within the picture, since the iterators are formed from it directly.
  std::vector<uint8_t> out;
  for (uint32_t y = top; y < top + height; ++y)
    out.insert(out.end(), png.Indices.begin() + y * png.Width + left,
               png.Indices.begin() + y * png.Width + left + width);
  return out;
}

// The strip under a tile's map as the program's font writes `label` in it.
std::vector<uint8_t> LabelStrip(const std::string& label) {
  // The strip is 640 x 16 in colour 0 with the text in colour 15, starting 4 pixels from the left
  // and the top. Each character is 8 wide, so 79 characters end at 4 + 8 * 79 = 636; an 80th would
  // run over into the next row.
  std::vector<uint8_t> strip(640 * 16, 0);
  for (size_t i = 0; i < label.size(); ++i)
    for (int row = 0; row < 8; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if (Font8x8[static_cast<uint8_t>(label[i])][row] & (0x80 >> bit))
          strip[(4 + row) * 640 + 4 + 8 * i + bit] = 15;
  return strip;
}

// Each tile is checked against the same map drawn alone, so the sheet's expected content comes
// from the renderer itself, while the label under it is rebuilt from the font.
TEST(RenderSheet, EachMapAsDrawnAloneWithItsNameInTheProgramsFont) {
  ScratchDir dir;
  std::filesystem::create_directory("pack");
  WriteFileBytes("pack/one.txt", SampleMap());
  WriteFileBytes("pack/two.txt", MapFileText(0, 0, {"#S X", "", "$$%%"}));
  WriteFileBytes("three.txt", MapFileText(5, 0, {"", "..**123"}));
  const std::vector<std::string> maps = {"pack/one.txt", "pack/two.txt", "three.txt"};
  ChildEnd r = Render({"--sheet", "sheet.png", maps[0], maps[1], maps[2]});
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
  PngPicture sheet = ReadPng("sheet.png");
  // Two tiles a row, 640 x (401 + 16) each, 8 pixels apart.
  ASSERT_NO_FATAL_FAILURE(ExpectIndexedPicture(sheet, 2 * 648 - 8, 2 * 425 - 8));
  for (size_t i = 0; i < maps.size(); ++i) {
    SCOPED_TRACE(maps[i]);
    ASSERT_EQ(Render({"-o", "alone.png", maps[i]}).ExitCode, 0);
    PngPicture alone = ReadPng("alone.png");
    // Tiles fill row by row, and the steps include the gap: 640 + 8 across and 401 + 16 + 8 down.
    // The third map, i = 2, therefore starts at (0, 425).
    uint32_t left = (i % 2) * 648, top = (i / 2) * 425;
    // A tile holds only the top 401 rows of the picture drawn alone, which is 480 high.
    EXPECT_TRUE(Cut(sheet, left, top, 640, 401) == Cut(alone, 0, 0, 640, 401));
    EXPECT_TRUE(Cut(sheet, left, top + 401, 640, 16) == LabelStrip(maps[i]));
  }
  // The gaps, and the empty fourth place, in dark grey.
  EXPECT_EQ(sheet.Indices[640], 8);
  EXPECT_EQ(sheet.Indices[425 * sheet.Width - 1], 8);
  EXPECT_EQ(sheet.Indices[sheet.Indices.size() - 1], 8);
  EXPECT_EQ(sheet.Indices[420 * sheet.Width], 8);
}

TEST(RenderSheet, ScaleAndAMapThatFails) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  WriteFileBytes("bad.txt", "x12 5\r\n");
  // The failed maps come after a good one, so the sheet is still written, though the exit code is
  // 1.
  ChildEnd r = Render({"-s", "2", "--sheet=s.png", "a.txt", "bad.txt", "missing.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr,
            "vurnmap-render: bad.txt: the minimal score is no numeral (the editor stops with "
            "Runtime error 106)\n"
            "vurnmap-render: missing.txt: No such file or directory\n");
  // Every map keeps its place: two tiles a row, the failed ones as frames.
  PngPicture sheet = ReadPng("s.png");
  ASSERT_NO_FATAL_FAILURE(ExpectIndexedPicture(sheet, 2 * (2 * 648 - 8), 2 * (2 * 425 - 8)));
  ASSERT_EQ(Render({"-o", "a1.png", "a.txt"}).ExitCode, 0);
  PngPicture alone = ReadPng("a1.png");
  // At scale 2 each pixel is a 2 x 2 block, and the + 1 picks its lower right one. Taking every
  // seventh column keeps the number of assertions down.
  for (uint32_t y = 0; y < 401; ++y)
    for (uint32_t x = 0; x < 640; x += 7)
      ASSERT_EQ(sheet.Indices[(2 * y + 1) * sheet.Width + 2 * x + 1], alone.Indices[y * 640 + x]);
  // The failed maps' frames, their names under them, the reason inside.
  struct Failed {
    const char* Name;
    uint32_t Left, Top;
  };
  for (const Failed& f : {Failed{"bad.txt", 648, 0}, Failed{"missing.txt", 0, 425}}) {
    SCOPED_TRACE(f.Name);
    // Reads a pixel by its unscaled place within the failed map's tile. For missing.txt at (0,
    // 425), the place (0, 0) is row 851, column 1 of the scaled sheet.
    auto at = [&](uint32_t x, uint32_t y) {
      return sheet.Indices[(2 * (f.Top + y) + 1) * sheet.Width + 2 * (f.Left + x) + 1];
    };
    // The four corners and the middle of the top edge stand for the whole frame. The first element
    // spells out `std::pair` so that the type of the braced ones after it can be deduced.
    for (auto [x, y] : {std::pair{0u, 0u}, {639u, 0u}, {0u, 400u}, {639u, 400u}, {320u, 0u}})
      EXPECT_EQ(at(x, y), LightGrey) << x << "," << y;
    long reason = 0, other = 0;
    // The conditional chooses which counter to add to, and the comparison adds 1 for a pixel that
    // is not colour 0. `other` thus counts what is neither background nor the reason's light red,
    // and must stay 0.
    for (uint32_t y = 1; y < 400; ++y)
      for (uint32_t x = 1; x < 639; ++x) (at(x, y) == LightRed ? reason : other) += at(x, y) != 0;
    EXPECT_GT(reason, 100) << "the reason is written";
    EXPECT_EQ(other, 0);
    // Gathered row by row at single scale, which is how `LabelStrip` lays out its pixels.
    std::vector<uint8_t> label;
    for (uint32_t y = 401; y < 417; ++y)
      for (uint32_t x = 0; x < 640; ++x) label.push_back(at(x, y));
    EXPECT_TRUE(label == LabelStrip(f.Name));
  }
  // The reason is the one told on standard error: the frame of a map whose
  // reason differs differs.
  WriteFileBytes("bad2.txt", "x12 5\r\n");
  // bad.txt and bad2.txt have the same content and so the same reason, and their frames must match
  // although the file names differ. The good a.txt is there because a sheet with no drawn map is
  // not written at all.
  ASSERT_EQ(Render({"--sheet", "r1.png", "bad.txt", "a.txt"}).ExitCode, 1);
  ASSERT_EQ(Render({"--sheet", "r2.png", "bad2.txt", "a.txt"}).ExitCode, 1);
  ASSERT_EQ(Render({"--sheet", "r3.png", "missing.txt", "a.txt"}).ExitCode, 1);
  PngPicture r1 = ReadPng("r1.png"), r2 = ReadPng("r2.png"), r3 = ReadPng("r3.png");
  EXPECT_TRUE(Cut(r1, 0, 0, 640, 401) == Cut(r2, 0, 0, 640, 401));
  EXPECT_FALSE(Cut(r1, 0, 0, 640, 401) == Cut(r3, 0, 0, 640, 401));
  // No map drawn: no sheet, and the earlier one stays.
  ChildEnd none = Render({"--sheet", "s.png", "bad.txt"});
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_EQ(none.Stderr,
            "vurnmap-render: bad.txt: the minimal score is no numeral (the editor stops with "
            "Runtime error 106)\n"
            "vurnmap-render: s.png: no map could be drawn, so no sheet is written\n");
  // The sheet from the first run is 2576 pixels wide. A new one for a single map would have been
  // 640, so the width tells which one is there.
  EXPECT_EQ(ReadPng("s.png").Width, 2u * (2 * 648 - 8));
}

// The path has 90 + 8 = 98 characters, but a label holds 79. The last 76 are kept behind three
// dots, here 68 of the f's and "/end.txt", so the file's own name stays readable.
TEST(RenderSheet, ALongNameKeepsItsEnd) {
  ScratchDir dir;
  std::string folder(90, 'f');
  std::filesystem::create_directory(folder);
  WriteFileBytes(folder + "/end.txt", SampleMap());
  ASSERT_EQ(Render({"--sheet", "s.png", folder + "/end.txt"}).ExitCode, 0);
  PngPicture sheet = ReadPng("s.png");
  // A single map makes a sheet of one tile with no gap round it: 640 wide and 401 + 16 = 417 high.
  ASSERT_NO_FATAL_FAILURE(ExpectIndexedPicture(sheet, 640, 417));
  std::string label = "..." + (folder + "/end.txt").substr(folder.size() + 8 - 76);
  ASSERT_EQ(label.size(), 79u);
  EXPECT_TRUE(Cut(sheet, 0, 401, 640, 16) == LabelStrip(label));
}

// 9409 is 97 * 97, the width is 16 * (97 * 648 - 8) = 1005568, and only that side is over the
// limit. With 96 tiles a row it would be 995200 and still fit.
TEST(RenderSheet, ASheetWiderThanAPictureCanBeIsRefusedBeforeDrawing) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  std::vector<std::string> args{"-s", "16", "--sheet", "s.png"};
  args.insert(args.end(), 9409, "a.txt");  // 97 tiles a row
  ChildEnd r = Render(args);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr,
            "vurnmap-render: s.png: a sheet of 9409 maps would be 1005568 x 659472 pixels, more "
            "than 1000000 a side; give fewer maps or a smaller --scale\n");
  EXPECT_FALSE(std::filesystem::exists("s.png"));
}

// The width and height in a PNG's header, without reading the picture.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  // A PNG starts with an 8 byte signature, then the header chunk's length and type at 4 bytes
  // each, so the width is at byte 16 and the height at byte 20.
  std::string head = ReadFileBytes(path).substr(0, 24);
  auto number = [&](size_t at) {
    uint32_t n = 0;
    // The numbers are stored with the high byte first: 00 00 05 08 gives 5 * 256 + 8 = 1288. The
    // cast stops bytes from 0x80 up from being sign-extended, and a file that is too short ends
    // the loop early.
    for (size_t i = at; i < at + 4 && i < head.size(); ++i)
      n = n << 8 | static_cast<uint8_t>(head[i]);
    return n;
  };
  return {number(16), number(20)};
}

// Sheets beyond what one picture in memory could hold: many maps, and a
// large scale; the tiles far down are the maps' own.
TEST(RenderSheet, LargeSheetsAreWrittenWhole) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  WriteFileBytes("b.txt", MapFileText(0, 0, {"#S X"}));
  std::vector<std::string> many{"--sheet", "many.png"};
  // The same map may be repeated on a sheet. Only the last one is b.txt, so finding its picture in
  // the last tile shows that the order holds to the end.
  for (int i = 0; i < 500; ++i) many.push_back(i == 499 ? "b.txt" : "a.txt");
  ChildEnd r = Render(many);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  // 23 tiles a row, 22 rows.
  EXPECT_EQ(PngSize("many.png"), (std::pair<uint32_t, uint32_t>{23 * 648 - 8, 22 * 425 - 8}));
  PngPicture sheet = ReadPng("many.png");
  ASSERT_TRUE(sheet.Read);
  ASSERT_EQ(Render({"-o", "b.png", "b.txt"}).ExitCode, 0);
  PngPicture last = ReadPng("b.png");
  // Map 499 is the 16th tile of row 21.
  EXPECT_TRUE(Cut(sheet, 16 * 648, 21 * 425, 640, 401) == Cut(last, 0, 0, 640, 401));
  // At scale 16 this sheet is 20608 x 13472, over 277 million pixels, so only its header is read
  // and not the picture.
  ChildEnd scaled = Render({"-s", "16", "--sheet", "big.png", "a.txt", "b.txt", "a.txt"});
  ASSERT_EQ(scaled.ExitCode, 0) << scaled.Stderr;
  EXPECT_EQ(PngSize("big.png"),
            (std::pair<uint32_t, uint32_t>{16 * (2 * 648 - 8), 16 * (2 * 425 - 8)}));
}

// ---- The tools' one writer, each of its calls failing in turn ----

// WriteOutputFile with the Nth counted call failing, for N = 1, 2, ... until
// none is left: a failure is told and keeps the earlier picture byte for
// byte, a success leaves the new one, and nothing else is ever left in the
// folder; with and without unnamed new files.
TEST(ToolWriter, EachCallFailingInTurnKeepsTheEarlierFileAndLeavesNothingBehind) {
  std::string fresh(200000, '\0');
  // The pattern repeats every 251 bytes, which does not divide the 3000 byte pieces, so a piece
  // lost, doubled or written in the wrong place changes the content.
  for (size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<char>(i * 7 % 251);
  // Feeds the content to the sink as 66 pieces of 3000 bytes and one of 2000. The sink returns 0
  // or an error number, and the writer passes on that error's text; an empty string means success.
  auto writer = [&](const ByteSink& sink) -> std::string {
    for (size_t at = 0; at < fresh.size(); at += 3000) {
      long size = static_cast<long>(std::min<size_t>(3000, fresh.size() - at));
      if (int err = sink(reinterpret_cast<const uint8_t*>(fresh.data() + at), size))
        return std::strerror(err);
    }
    return "";
  };
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named new file" : "unnamed new file");
    ScratchDir dir;
    FileCallsWithoutUnnamedFiles(named);
    long failures = 0;
    // The number of calls is not fixed here: `n` grows until a run makes fewer than `n` calls,
    // which means that nothing failed in it and every earlier call had its turn.
    for (long n = 1;; ++n) {
      SCOPED_TRACE(n);
      // Put back in each round, because a round that succeeds has replaced it, and before the
      // failure is set up for the run.
      WriteFileBytes("pic.png", "earlier");
      FailFileCallAt(n, EIO);
      std::string cause = WriteOutputFile("pic.png", writer);
      long calls = FileCallsMade();
      // Calls are counted from 1, so 0 selects none, and the checks that follow run without a
      // planned failure. The count for this run has been read just before.
      FailFileCallAt(0, 0);
      EXPECT_EQ(FolderNames(), std::set<std::string>{"pic.png"});
      if (n > calls) {
        EXPECT_EQ(cause, "");
        EXPECT_TRUE(ReadFileBytes("pic.png") == fresh);
        EXPECT_GE(calls, 4) << "the write goes through the counted calls";
        break;
      }
      // A call can fail after the new content is already in place. The writer may then report
      // success, but the file must be complete; a mixture of old and new is never accepted.
      if (cause.empty()) {
        EXPECT_TRUE(ReadFileBytes("pic.png") == fresh) << "only the folder's flush may fail";
      } else {
        ++failures;
        EXPECT_EQ(cause, std::strerror(EIO));
        EXPECT_EQ(ReadFileBytes("pic.png"), "earlier");
      }
      // Ends the test if the writer never gets through, instead of looping for ever.
      ASSERT_LT(n, 1000);
    }
    // Without this a writer that swallowed its errors would pass through the branch for an empty
    // cause every time.
    EXPECT_GE(failures, 4);
    // The setting outlives this test, so it is switched back for whatever runs next in the
    // process.
    FileCallsWithoutUnnamedFiles(false);
  }
}

// ---- A stop in a program linked as the tools are ----

TEST(PlainProcessStop, EndsWithTheErrorNumberItsMessageAndCauseAfterTheEndHooks) {
  ScratchDir dir;
  WriteFileBytes("bad.txt", "x12 5\r\n");
  ChildEnd bad = RunProgramFile(VURN_PLAIN_STOP, {"bad.txt"});
  EXPECT_EQ(bad.ExitCode, 106);
  EXPECT_EQ(bad.Stdout, "Runtime error 106 at 1A2C:0048.\r\n");
  EXPECT_EQ(bad.Stderr, "vurnmap: bad.txt: \"x12\" is not a number\nend hooks ran\n");
  ChildEnd missing = RunProgramFile(VURN_PLAIN_STOP, {"missing.txt"});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_EQ(missing.Stdout, "Runtime error 002 at 1A2C:0046.\r\n");
  EXPECT_EQ(missing.Stderr, "vurnmap: missing.txt: No such file or directory\nend hooks ran\n");
  WriteFileBytes("good.txt", SampleMap());
  ChildEnd good = RunProgramFile(VURN_PLAIN_STOP, {"good.txt"});
  EXPECT_EQ(good.ExitCode, 0) << good.Stderr;
  // The 120 comes from the example map, so changing the minimal score in examples/map.txt means
  // changing it here.
  EXPECT_EQ(good.Stdout, "loaded, minimal score 120\n");
}

// ---- The command line ----

struct WrongUse {
  const char* Name;
  std::vector<std::string> Args;
  std::string Stderr;
};

void PrintTo(const WrongUse& c, std::ostream* out) {
  *out << c.Name;
}

// The numeric rows use the first values out of range: 0 and 17 for a scale of 1 to 16, 64 and 40
// for a map of 64 x 40. "2x" shows that a number followed by other characters is not accepted for
// its leading part.
const WrongUse WrongUses[] = {
    {"no map", {}, "no map file given"},
    {"unknown option", {"--scald", "2", "a.txt"}, "unknown option '--scald'"},
    {"unknown short option", {"-x", "a.txt"}, "unknown option '-x'"},
    {"value for a flag", {"--help=1"}, "option '--help=1' takes no value"},
    {"scale zero", {"--scale", "0", "a.txt"}, "--scale takes a whole number from 1 to 16, not '0'"},
    {"scale too big", {"-s", "17", "a.txt"}, "--scale takes a whole number from 1 to 16, not '17'"},
    {"scale not a number",
     {"--scale=2x", "a.txt"},
     "--scale takes a whole number from 1 to 16, not '2x'"},
    {"scale without value", {"a.txt", "--scale"}, "option --scale needs a value"},
    {"cursor outside the map",
     {"--cursor", "64,0", "a.txt"},
     "--cursor takes X,Y with X from 0 to 63 and Y from 0 to 39, not '64,0'"},
    {"cursor row outside the map",
     {"-c", "0,40", "a.txt"},
     "--cursor takes X,Y with X from 0 to 63 and Y from 0 to 39, not '0,40'"},
    {"cursor without comma",
     {"--cursor", "3", "a.txt"},
     "--cursor takes X,Y with X from 0 to 63 and Y from 0 to 39, not '3'"},
    {"one output for two maps",
     {"-o", "x.png", "a.txt", "b.txt"},
     "-o names one picture, but 2 maps are given (--sheet draws them as one)"},
    {"output and sheet",
     {"-o", "x.png", "--sheet", "y.png", "a.txt"},
     "--sheet and -o each name the one picture; give one of them"},
    {"empty output", {"-o", "", "a.txt"}, "-o takes a file name, not an empty one"},
    {"standard input twice", {"-", "-"}, "standard input (-) can be read once only"},
};

class RenderWrongUseTest : public testing::TestWithParam<WrongUse> {};

// Both maps exist and are good, so the arguments alone are at fault. Wrong use gives exit code 2,
// where a map or picture that fails gives 1, and no a.png shows that nothing was drawn first.
TEST_P(RenderWrongUseTest, OneLineOnStandardErrorAndExitCode2) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  WriteFileBytes("b.txt", SampleMap());
  ChildEnd r = Render(GetParam().Args);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout, "");
  EXPECT_EQ(r.Stderr, "vurnmap-render: " + GetParam().Stderr + "; try 'vurnmap-render --help'\n");
  EXPECT_FALSE(std::filesystem::exists("a.png"));
}

INSTANTIATE_TEST_SUITE_P(Options, RenderWrongUseTest, testing::ValuesIn(WrongUses),
                         [](const testing::TestParamInfo<WrongUse>& info) {
                           return TestCaseName(info.param.Name);
                         });

// The three runs give the same options as long, joined short and equals forms, the last with the
// map in front of them. Equal bytes show that each form was read to the same values.
TEST(RenderProgram, OptionsInEitherFormAndTwoDashesEndThem) {
  ScratchDir dir;
  WriteFileBytes("a.txt", SampleMap());
  ASSERT_EQ(Render({"--scale", "2", "--cursor", "3,4", "-o", "long.png", "a.txt"}).ExitCode, 0);
  ASSERT_EQ(Render({"-s2", "-c", "3,4", "-oshort.png", "a.txt"}).ExitCode, 0);
  ASSERT_EQ(Render({"a.txt", "--scale=2", "--cursor=3,4", "--output=equals.png"}).ExitCode, 0);
  EXPECT_EQ(ReadFileBytes("short.png"), ReadFileBytes("long.png"));
  EXPECT_EQ(ReadFileBytes("equals.png"), ReadFileBytes("long.png"));
  // Without the two dashes, "-s.txt" would be taken as the option -s with a value joined to it.
  WriteFileBytes("-s.txt", SampleMap());
  ChildEnd dashes = Render({"--", "-s.txt"});
  EXPECT_EQ(dashes.ExitCode, 0) << dashes.Stderr;
  EXPECT_TRUE(ReadPng("-s.png").Read);
}

TEST(RenderProgram, HelpAndVersion) {
  ChildEnd help = Render({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  // `rfind` with position 0 can match only at the start of the text, so this checks how the help
  // begins and leaves the rest free to change.
  EXPECT_EQ(help.Stdout.rfind("Usage: vurnmap-render [OPTION]... MAP|FOLDER...\n", 0), 0u);
  EXPECT_EQ(Render({"-h"}).Stdout, help.Stdout);
  ChildEnd version = Render({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout.rfind("vurnmap-render " VURN_VERSION "\nCopyright (c) ", 0), 0u);
  EXPECT_EQ(Render({"-V"}).Stdout, version.Stdout);
}

}  // namespace

namespace {
// Draws the folder once by its name and once with its files listed in the expected order, and
// wants identical bytes. The file names are drawn under the tiles, so a swapped order would show
// even between equal maps.
TEST(RenderSheet, AFolderGivesItsLevelsInThePacksOrder) {
  ScratchDir dir;
  std::filesystem::create_directory("pack");
  WriteFileBytes("pack/a.txt", SampleMap());
  WriteFileBytes("pack/b.txt", MapFileText(0, 0, {"#S X"}));
  WriteFileBytes("pack/c.txt", MapFileText(5, 0, {"", "..**123"}));
  WriteFileBytes("pack/level10.txt", MapFileText(1, 0, {"$$"}));
  WriteFileBytes("pack/level9.txt", MapFileText(2, 0, {"%%"}));
  // Neither this file nor pack.txt is among the expected maps, so a tile for either would make the
  // sheets differ.
  WriteFileBytes("pack/notes.md", "no level");
  // An empty `PackFile` stands for a folder without pack.txt. The order is then by name with
  // numbers compared as numbers, level9 before level10. Otherwise the listed files come first as
  // listed, with CRLF or LF line ends, and the rest follow in the usual order.
  struct Case {
    std::string PackFile;
    std::vector<std::string> Order;
  } cases[] = {
      {"", {"a.txt", "b.txt", "c.txt", "level9.txt", "level10.txt"}},
      {"c.txt\r\nlevel10.txt\nb.txt\n", {"c.txt", "level10.txt", "b.txt", "a.txt", "level9.txt"}},
  };
  for (const Case& c : cases) {
    // Removes what the previous case wrote; if there is no such file, the call does nothing.
    std::filesystem::remove("pack/pack.txt");
    if (!c.PackFile.empty()) WriteFileBytes("pack/pack.txt", c.PackFile);
    ChildEnd folder = Render({"--sheet", "folder.png", "pack"});
    ASSERT_EQ(folder.ExitCode, 0) << folder.Stderr;
    std::vector<std::string> args = {"--sheet", "listed.png"};
    for (const std::string& name : c.Order) args.push_back("pack/" + name);
    ASSERT_EQ(Render(args).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes("folder.png"), ReadFileBytes("listed.png")) << c.PackFile;
  }
  // A folder that is not there counts as a failure even beside a good one.
  ChildEnd missing = Render({"--sheet", "none.png", "pack", "nowhere/"});
  EXPECT_EQ(missing.ExitCode, 1);
}
}  // namespace
