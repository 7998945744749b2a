// The Windows tools and the editor's command line under Wine against the
// Linux programs on the same inputs: the same output, exit codes, lint
// lines and pictures, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/PngFile.h"
#include "wine/WineRun.h"

using wine::Exe;
using wine::RunWindows;

namespace {

struct ProgramPair {
  const char* Name;
  const char* Windows;
  const char* Linux;
};
const ProgramPair Programs[] = {
    {"Editor", "vurnmap.exe", VURN_PROGRAM},
    {"Lint", "vurnmap-lint.exe", VURN_LINT},
    {"Render", "vurnmap-render.exe", VURN_RENDER},
};

struct OptionCase {
  const char* Name;
  std::vector<std::string> Args;
};
const OptionCase OptionCases[] = {
    {"Version", {"--version"}},
    {"Help", {"--help"}},
    {"UnknownOption", {"--no-such-option"}},
};

// Every program answers its shared options as on Linux: same bytes on
// both streams, same exit code.
TEST(WineTools, SharedOptionsAnswerAsOnLinux) {
  ScratchDir dir;
  for (const ProgramPair& p : Programs) {
    for (const OptionCase& c : OptionCases) {
      SCOPED_TRACE(std::string(p.Name) + " " + c.Name);
      ChildEnd linux = RunProgramFile(p.Linux, c.Args);
      ChildEnd windows = RunWindows(dir.Path, Exe(p.Windows), c.Args);
      EXPECT_EQ(windows.ExitCode, linux.ExitCode);
      // The programs name themselves by their file, which has .exe here.
      std::string out = windows.Stdout, err = windows.Stderr;
      for (std::string* s : {&out, &err})
        for (size_t at; (at = s->find(".exe")) != std::string::npos;) s->erase(at, 4);
      EXPECT_EQ(out, linux.Stdout);
      EXPECT_EQ(err, linux.Stderr);
    }
  }
}

struct MapCase {
  const char* Name;
  const char* File;
  std::string Bytes;
};

std::vector<MapCase> MapCases() {
  std::string sample = ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
  std::string lf = sample;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  return {
      {"Sample", "map.txt", sample},
      {"LineFeedsOnly", "lf.txt", lf},
      {"Cut", "cut.txt", sample.substr(0, sample.size() / 3)},
      {"NoNumber", "bad.txt", "x\r\n"},
      {"Empty", "empty.txt", ""},
      {"LatinName", "niveau-\xc3\xa9t\xc3\xa9.txt", sample},
      {"ChineseName", "\xe5\x85\xb3\xe5\x8d\xa1.txt", sample},
  };
}

// The lint lines and exit codes of each map, and of a missing one, as on
// Linux, the names as the user typed them.
TEST(WineTools, LintSaysWhatItSaysOnLinux) {
  ScratchDir linuxDir, windowsDir;
  std::vector<std::string> names;
  for (const MapCase& c : MapCases()) {
    WriteFileBytes(linuxDir.Path + "/" + c.File, c.Bytes);
    WriteFileBytes(windowsDir.Path + "/" + c.File, c.Bytes);
    names.push_back(c.File);
  }
  names.push_back("missing.txt");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ChildEnd linux = RunChild([&] {
      if (chdir(linuxDir.Path.c_str()) != 0) _exit(126);
      ExecProgram(VURN_LINT, {name});
    });
    ChildEnd windows = RunWindows(windowsDir.Path, Exe("vurnmap-lint.exe"), {name});
    EXPECT_EQ(windows.ExitCode, linux.ExitCode);
    EXPECT_EQ(windows.Stdout, linux.Stdout);
    std::string err = windows.Stderr;
    for (size_t at; (at = err.find(".exe")) != std::string::npos;) err.erase(at, 4);
    EXPECT_EQ(err, linux.Stderr);
  }
}

// The pictures of each map that draws, at two scales, equal the Linux
// tool's pixel for pixel, with the same palette and depth.
TEST(WineTools, RenderDrawsTheLinuxPictures) {
  ScratchDir linuxDir, windowsDir;
  for (const MapCase& c : MapCases()) {
    if (std::string(c.Name) != "Sample" && std::string(c.Name) != "LineFeedsOnly" &&
        std::string(c.Name) != "Cut" && std::string(c.Name) != "ChineseName")
      continue;
    for (const char* scale : {"1", "3"}) {
      SCOPED_TRACE(std::string(c.Name) + " at scale " + scale);
      WriteFileBytes(linuxDir.Path + "/" + c.File, c.Bytes);
      WriteFileBytes(windowsDir.Path + "/" + c.File, c.Bytes);
      ChildEnd linux = RunChild([&] {
        if (chdir(linuxDir.Path.c_str()) != 0) _exit(126);
        ExecProgram(VURN_RENDER, {"-s", scale, "-o", "out.png", c.File});
      });
      ChildEnd windows = RunWindows(windowsDir.Path, Exe("vurnmap-render.exe"),
                                    {"-s", scale, "-o", "out.png", c.File});
      ASSERT_EQ(linux.ExitCode, 0) << linux.Stderr;
      ASSERT_EQ(windows.ExitCode, 0) << windows.Stderr;
      EXPECT_EQ(windows.Stdout, linux.Stdout);
      PngPicture want = ReadPng(linuxDir.Path + "/out.png");
      PngPicture got = ReadPng(windowsDir.Path + "/out.png");
      ASSERT_TRUE(want.Read);
      ASSERT_TRUE(got.Read) << "the Windows tool's picture is no PNG that libpng reads";
      EXPECT_EQ(got.Width, want.Width);
      EXPECT_EQ(got.Height, want.Height);
      EXPECT_EQ(got.ColourType, want.ColourType);
      EXPECT_EQ(got.BitDepth, want.BitDepth);
      EXPECT_EQ(got.Palette, want.Palette);
      EXPECT_TRUE(got.Indices == want.Indices) << "the pictures' pixels differ";
    }
  }
}

// The programs stand alone: no DLL of their own beside them.
TEST(WineTools, TheProgramsNeedOnlyTheSystemsLibraries) {
  for (const ProgramPair& p : Programs) {
    std::string bytes = ReadFileBytes(Exe(p.Windows));
    ASSERT_GT(bytes.size(), 1000u) << p.Windows;
    for (const char* dll :
         {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll", "zlib1.dll"})
      EXPECT_EQ(bytes.find(dll), std::string::npos) << p.Windows << " needs " << dll;
  }
}

}  // namespace

namespace {

// What Windows users unpack: the three programs, the sample level where the
// editor looks for it, and the texts with CR LF ends.
TEST(WineZip, HoldsThePackagesFilesWithWindowsLineEnds) {
  ChildEnd list = RunProgramFile(VURN_UNZIP, {"-Z1", VURN_WINDOWS_ZIP});
  ASSERT_EQ(list.ExitCode, 0) << list.Stderr;
  std::vector<std::string> names;
  std::istringstream lines(list.Stdout);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  std::sort(names.begin(), names.end());
  const std::string top = std::string(VURN_ZIP_TOP) + "/";
  std::vector<std::string> want{top,
                                top + "LICENSE.txt",
                                top + "README.txt",
                                top + "vurnmap-lint.exe",
                                top + "vurnmap-render.exe",
                                top + "vurnmap.exe",
                                top + "vurnmap/",
                                top + "vurnmap/map.txt"};
  EXPECT_EQ(names, want);

  ScratchDir dir;
  ChildEnd unpack = RunProgramFile(VURN_UNZIP, {"-q", VURN_WINDOWS_ZIP, "-d", dir.Path});
  ASSERT_EQ(unpack.ExitCode, 0) << unpack.Stderr;
  std::string unpacked = dir.Path + "/" + top;
  struct Text {
    const char* Name;
    const char* Source;
  };
  for (Text t : {Text{"README.txt", "data/windows/README.txt"}, Text{"LICENSE.txt", "LICENSE"}}) {
    SCOPED_TRACE(t.Name);
    std::string text = ReadFileBytes(unpacked + t.Name), source;
    for (char c : ReadFileBytes(std::string(VURN_SOURCE_DIR) + "/" + t.Source)) {
      if (c == '\n') source += '\r';
      source += c;
    }
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(text == source) << "the text with every line ended by CR LF";
  }
  EXPECT_EQ(ReadFileBytes(unpacked + "vurnmap/map.txt"),
            ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt"));
  for (const char* program : {"vurnmap.exe", "vurnmap-lint.exe", "vurnmap-render.exe"})
    EXPECT_EQ(ReadFileBytes(unpacked + program), ReadFileBytes(Exe(program))) << program;
}

}  // namespace
