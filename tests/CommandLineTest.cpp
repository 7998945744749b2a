// The real program's command line, run in child processes without a
// display: options that end at once give their output and exit code, and a
// wrong command line gives one line on standard error and exit code 2
// before any window is tried (which would end with code 1 here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// Runs the program with `args`, standard input empty, no display; `env`
// holds NAME=VALUE settings, `program` another copy of the program.
ChildEnd RunProgramWith(const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {},
                        const std::string& program = VURN_PROGRAM) {
  return RunChild([&] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    ExecProgram(program, args);
  });
}

const char TryHelp[] = "; try 'vurnmap --help'\n";

TEST(CommandLine, HelpShowsUsageAndKeysAndEndsWith0) {
  for (const char* option : {"--help", "-h", "--he"}) {
    ChildEnd run = RunProgramWith({option});
    EXPECT_EQ(run.ExitCode, 0) << option;
    EXPECT_EQ(run.Stderr, "") << option;
    EXPECT_EQ(run.Stdout.rfind("Usage: vurnmap [OPTION]... [FILE|FOLDER]\n", 0), 0u) << run.Stdout;
    for (const char* part :
         {"--scale N", "--fullscreen", "--new", "--desktop", "~/.local/share/vurnmap", "--version",
          "Alt+Enter, F11", "PgDn quits", "vurnmap(1)", "Alt+Up", "Alt+Left/Right", "pack.txt"})
      EXPECT_NE(run.Stdout.find(part), std::string::npos) << option << " lacks " << part;
  }
}

TEST(CommandLine, HelpToAFullDiskEndsWith1AndSaysSo) {
  ChildEnd run = RunChild([] {
    dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
    ExecProgram(VURN_PROGRAM, {"--help"});
  });
  EXPECT_EQ(run.Signal, 0);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Stderr, "") << "a full disk is said";
}

struct WrongCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string Stderr;
};

void PrintTo(const WrongCase& c, std::ostream* os) {
  *os << c.Name;
}

const WrongCase WrongCases[] = {
    {"unknown long option", {"--bogus"}, "vurnmap: unknown option '--bogus'"},
    {"unknown long option with a value",
     {"--bogus=1", "map.txt"},
     "vurnmap: unknown option '--bogus=1'"},
    {"unknown short option", {"-x"}, "vurnmap: unknown option '-x'"},
    {"unknown short option behind a known one", {"-fx"}, "vurnmap: unknown option '-x'"},
    {"unknown option after the file",
     {"level.txt", "--bogus"},
     "vurnmap: unknown option '--bogus'"},
    {"a value for an option without one",
     {"--fullscreen=yes"},
     "vurnmap: option '--fullscreen=yes' takes no value"},
    {"scale without a number", {"--scale"}, "vurnmap: option --scale needs a number"},
    {"short scale without a number", {"-s"}, "vurnmap: option --scale needs a number"},
    {"scale 0", {"--scale", "0"}, "vurnmap: --scale takes a whole number from 1 to 16, not '0'"},
    {"scale 17", {"--scale=17"}, "vurnmap: --scale takes a whole number from 1 to 16, not '17'"},
    {"scale with letters",
     {"-s", "2x"},
     "vurnmap: --scale takes a whole number from 1 to 16, not '2x'"},
    {"empty scale", {"--scale="}, "vurnmap: --scale takes a whole number from 1 to 16, not ''"},
    {"two files", {"a.txt", "b.txt"}, "vurnmap: one file at most, and 'b.txt' is a second"},
    {"a value for --desktop", {"--desktop=yes"}, "vurnmap: option '--desktop=yes' takes no value"},
    {"a value for --new", {"--new=x.txt"}, "vurnmap: option '--new=x.txt' takes no value"},
    {"a new map with an empty name",
     {"--new", ""},
     "vurnmap: --new needs a file name, not an empty one"},
};

class WrongCommandLine : public ::testing::TestWithParam<WrongCase> {};

TEST_P(WrongCommandLine, OneLineOnStandardErrorExit2NoWindow) {
  const WrongCase& c = GetParam();
  ScratchDir dir;  // a map.txt there would change nothing, none is read
  ChildEnd run = RunProgramWith(c.Args);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Stderr, c.Stderr + TryHelp);
  EXPECT_EQ(run.Stdout, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongCommandLine, ::testing::ValuesIn(WrongCases),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST(CommandLine, AFileMayBeAnyPathTheSystemTakesAndNoLonger) {
  // Past what the system takes as a path, the name would open some other
  // file, so it is refused before the window opens.
  std::string name(4090, 'd'), fitting(200, 'l');
  name += "/level.txt";
  fitting += ".txt";
  ChildEnd run = RunProgramWith({name});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Stderr, "vurnmap: " + name + ": the name is longer than 4095 characters\n");
  EXPECT_EQ(run.Stdout, "");
  // A long path is fine: the program goes on to open its window, which
  // fails here without a display.
  for (const std::string& args : {fitting, std::string(79, 'n')}) {
    ChildEnd fits = RunProgramWith({args});
    EXPECT_EQ(fits.ExitCode, 1);
    EXPECT_EQ(fits.Stderr.rfind("vurnmap: cannot open a window: ", 0), 0u) << fits.Stderr;
  }
}

// The mode for the desktop without FILE: the level folder is made and
// given the sample installed beside the program, before the window opens
// (which fails here without a display).
TEST(CommandLine, DesktopModeMakesTheLevelFolderWithTheSample) {
  ScratchDir dir;
  std::filesystem::create_directories("usr/bin");
  std::filesystem::create_directories("usr/share/vurnmap");
  std::filesystem::copy_file(VURN_PROGRAM, "usr/bin/vurnmap");
  std::filesystem::permissions("usr/bin/vurnmap", std::filesystem::perms::owner_all);
  std::string sample = ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt");
  WriteFileBytes("usr/share/vurnmap/map.txt", sample);
  std::string program = dir.Path + "/usr/bin/vurnmap";
  std::vector<std::string> env = {"XDG_DATA_HOME=" + dir.Path + "/data", "HOME=/nonexistent"};
  ChildEnd run = RunProgramWith({"--desktop"}, env, program);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Stderr.rfind("vurnmap: cannot open a window: ", 0), 0u) << run.Stderr;
  EXPECT_EQ(ReadFileBytes("data/vurnmap/map.txt"), sample);
  // A level there is the designer's: never replaced by the sample.
  WriteFileBytes("data/vurnmap/map.txt", "mine");
  EXPECT_EQ(RunProgramWith({"--desktop"}, env, program).ExitCode, 1);
  EXPECT_EQ(ReadFileBytes("data/vurnmap/map.txt"), "mine");
  // A file named goes as ever, and no folder is made for it.
  std::filesystem::remove_all("data");
  EXPECT_EQ(RunProgramWith({"--desktop", "level.txt"}, env, program).ExitCode, 1);
  EXPECT_FALSE(std::filesystem::exists("data"));
}

TEST(CommandLine, AFileAfterTheEndOfOptionsMayStartWithAMinus) {
  ChildEnd run = RunProgramWith({"--", "--help"});
  EXPECT_EQ(run.ExitCode, 1) << "the file --help is taken, and the window then cannot open";
  EXPECT_EQ(run.Stdout, "");
}

// ---- The three programs speak one command-line language ----

struct ListedOption {
  std::string Name;   // "-s" or "--scale"
  std::string Value;  // its metavariable, "N", or empty
};

// The options that a --help lists: each line that begins, after blanks,
// with a minus, up to the two blanks before its description.
std::vector<ListedOption> HelpOptions(const std::string& help) {
  std::vector<ListedOption> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start == 0 || line[start] != '-') continue;
    std::string part = line.substr(start, line.find("  ", start) - start);
    // "-s, --scale N": the forms share the value written after the last.
    size_t first = options.size();
    for (size_t at = 0; at <= part.size();) {
      size_t comma = part.find(", ", at);
      std::string form = part.substr(at, comma == std::string::npos ? comma : comma - at);
      size_t blank = form.find(' ');
      options.push_back(
          {form.substr(0, blank), blank == std::string::npos ? "" : form.substr(blank + 1)});
      at = comma == std::string::npos ? part.size() + 1 : comma + 2;
    }
    for (size_t i = first; i < options.size(); ++i) options[i].Value = options.back().Value;
  }
  return options;
}

// The option names in the OPTIONS section of a manual page: the words
// beginning with a minus on the line after each .TP.
std::set<std::string> ManualOptions(const std::string& roff) {
  std::set<std::string> names;
  size_t begin = roff.find("\n.SH OPTIONS\n"), end = roff.find("\n.SH ", begin + 1);
  std::istringstream lines(roff.substr(begin, end - begin));
  bool tagLine = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == ".TP") {
      tagLine = true;
      continue;
    }
    if (!tagLine) continue;
    tagLine = false;
    for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    static const std::regex Name("(^|[ \"])(--?[A-Za-z][A-Za-z-]*)");
    for (std::sregex_iterator m(line.begin(), line.end(), Name), none; m != none; ++m)
      names.insert((*m)[2]);
  }
  return names;
}

// The manual page of a program as the source holds it (a template that the
// build fills in with the version and the date).
std::string ManualPage(const std::string& program) {
  for (const char* section : {"1.in", "1", "6"}) {
    std::string path = VURN_SOURCE_DIR "/data/" + program + "." + section;
    if (std::ifstream(path)) return ReadFileBytes(path);
  }
  return "";
}

struct Program {
  const char* Name;
  std::string Path;
  std::vector<std::string> Operands;  // what the options are tried with
};

void PrintTo(const Program& p, std::ostream* out) {
  *out << p.Name;
}

const Program Programs[] = {
    {"vurnmap", VURN_PROGRAM, {"a.txt"}},
    {"vurnmap-lint", VURN_LINT, {"a.txt"}},
    {"vurnmap-render", VURN_RENDER, {"a.txt"}},
};

// A value that each metavariable of the programs takes.
std::string ValueFor(const std::string& metavariable) {
  if (metavariable == "N") return "2";
  if (metavariable == "KIND") return "no-exit";
  if (metavariable == "X,Y") return "3,4";
  if (metavariable == "OUT.png") return "out.png";
  ADD_FAILURE() << "no value known for " << metavariable;
  return "";
}

class ProgramOptions : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramOptions, EveryOptionThatHelpListsIsAcceptedAndInTheManualPage) {
  const Program& p = GetParam();
  if (p.Path.empty()) GTEST_SKIP() << p.Name << " is not built here";
  ChildEnd help = RunProgramWith({"--help"}, {}, p.Path);
  ASSERT_EQ(help.ExitCode, 0);
  std::vector<ListedOption> listed = HelpOptions(help.Stdout);
  std::set<std::string> names;
  for (const ListedOption& o : listed) names.insert(o.Name);
  EXPECT_TRUE(names.count("-h") && names.count("--help") && names.count("-V") &&
              names.count("--version"))
      << help.Stdout;
  EXPECT_EQ(ManualOptions(ManualPage(p.Name)), names) << "the manual page of " << p.Name;

  ScratchDir dir;
  WriteFileBytes("a.txt", ReadFileBytes(VURN_SOURCE_DIR "/examples/map.txt"));
  for (const ListedOption& o : listed) {
    SCOPED_TRACE(o.Name);
    std::vector<std::string> args{o.Name};
    if (!o.Value.empty()) args.push_back(ValueFor(o.Value));
    args.insert(args.end(), p.Operands.begin(), p.Operands.end());
    ChildEnd run = RunProgramWith(args, {}, p.Path);
    // Accepted: no usage error (the editor then fails for want of a display,
    // the tools draw or check a.txt).
    EXPECT_NE(run.ExitCode, 2) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("--help'"), std::string::npos) << run.Stderr;
    if (!o.Value.empty() && o.Name.starts_with("--")) {
      ChildEnd joined = RunProgramWith({o.Name + "=" + ValueFor(o.Value), "a.txt"}, {}, p.Path);
      EXPECT_EQ(joined.ExitCode, run.ExitCode) << joined.Stderr;
    }
  }
}

// The copyright line of the licence, as LICENSE has it.
std::string LicenceCopyright() {
  std::istringstream licence(ReadFileBytes(VURN_SOURCE_DIR "/LICENSE"));
  for (std::string line; std::getline(licence, line);)
    if (line.starts_with("Copyright (c) ")) return line;
  return "(LICENSE has no copyright line)";
}

TEST_P(ProgramOptions, VersionGivesTheCopyrightOfTheLicenceAndItsName) {
  const Program& p = GetParam();
  if (p.Path.empty()) GTEST_SKIP() << p.Name << " is not built here";
  std::string first = p.Name == std::string("vurnmap") ? "vurnmap (VURN map maker) " VURN_VERSION
                                                       : p.Name + std::string(" ") + VURN_VERSION;
  for (const char* option : {"--version", "-V"}) {
    ChildEnd run = RunProgramWith({option}, {}, p.Path);
    EXPECT_EQ(run.ExitCode, 0) << option;
    EXPECT_EQ(run.Stderr, "") << option;
    EXPECT_EQ(run.Stdout, first + "\n" + LicenceCopyright() +
                              "\nFree software under the MIT licence; there is no warranty.\n")
        << option;
  }
}

// The release notes start with this release, its date beside it.
TEST(Release, NewsBeginsWithThisVersionAndItsDate) {
  std::string news = ReadFileBytes(VURN_SOURCE_DIR "/NEWS.md");
  size_t first = news.find("\n## ");
  ASSERT_NE(first, std::string::npos) << "NEWS.md has no release";
  EXPECT_EQ(news.substr(first + 1, news.find('\n', first + 1) - first - 1),
            "## " VURN_VERSION " (" VURN_RELEASE_DATE ")");
}

// README's first steps work on a minimal Debian, which has neither make nor
// git, on whatever architecture the machine is.
TEST(Release, TheReadmeStartsAFreshMachineWithMakeAndGitOnAnyArchitecture) {
  std::string readme = ReadFileBytes(VURN_SOURCE_DIR "/README.md");
  size_t install = readme.find("apt-get install make git");
  ASSERT_NE(install, std::string::npos) << "README does not install make and git first";
  EXPECT_LT(install, readme.find("make run")) << "make and git come before the first make";
  EXPECT_EQ(readme.find("amd64"), std::string::npos) << "README names one architecture";
}

// A manual page's section NAME: its lines up to the next section.
std::string ManualSection(const std::string& page, const std::string& name) {
  size_t at = page.find("\n.SH " + name + "\n");
  if (at == std::string::npos) return "";
  at = page.find('\n', at + 1) + 1;
  size_t end = page.find("\n.SH ", at);
  return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_P(ProgramOptions, TheManualPageSaysWhereBugsGoAndWhoHoldsTheCopyright) {
  const Program& p = GetParam();
  std::string page = ManualPage(p.Name);
  ASSERT_NE(page, "") << "no manual page for " << p.Name;
  std::string bugs = ManualSection(page, "REPORTING BUGS");
  EXPECT_NE(bugs.find("issue tracker of the project's repository"), std::string::npos) << bugs;
  EXPECT_EQ(bugs.find('@'), std::string::npos) << "no mail address: " << bugs;
  EXPECT_NE(ManualSection(page, "SEE ALSO"), "") << "REPORTING BUGS comes before SEE ALSO";
  EXPECT_LT(page.find("\n.SH REPORTING BUGS\n"), page.find("\n.SH SEE ALSO\n"));
  // The years are filled in by the build from the one place they are set.
  EXPECT_NE(ManualSection(page, "COPYRIGHT")
                .find("Copyright \\(co @VURN_COPYRIGHT_YEARS@ the VURN map maker authors."),
            std::string::npos);
}

// Each program takes a folder for its levels: its usage line and its
// manual page's synopsis name the operand, and both say that pack.txt
// orders the folder.
TEST_P(ProgramOptions, AFolderIsInTheUsageAndTheSynopsisAndPackTxtInBoth) {
  const Program& p = GetParam();
  if (p.Path.empty()) GTEST_SKIP() << p.Name << " is not built here";
  ChildEnd help = RunProgramWith({"--help"}, {}, p.Path);
  ASSERT_EQ(help.ExitCode, 0);
  std::string usage = help.Stdout.substr(0, help.Stdout.find('\n'));
  EXPECT_NE(usage.find("FOLDER"), std::string::npos) << usage;
  EXPECT_NE(help.Stdout.find("pack.txt"), std::string::npos) << help.Stdout;
  std::string page = ManualPage(p.Name);
  EXPECT_NE(ManualSection(page, "SYNOPSIS").find("FOLDER"), std::string::npos)
      << ManualSection(page, "SYNOPSIS");
  EXPECT_NE(page.find(".B pack.txt"), std::string::npos) << "the manual page of " << p.Name;
}

TEST_P(ProgramOptions, AUsageErrorIsOneLineOnStandardErrorAndExitCode2) {
  const Program& p = GetParam();
  if (p.Path.empty()) GTEST_SKIP() << p.Name << " is not built here";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-such-option"}, std::vector<std::string>{"-Q"},
        std::vector<std::string>{"--help=x"}, std::vector<std::string>{"--version=x"}}) {
    SCOPED_TRACE(args[0]);
    ChildEnd run = RunProgramWith(args, {}, p.Path);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Stdout, "");
    EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1) << run.Stderr;
    EXPECT_EQ(run.Stderr.rfind(std::string(p.Name) + ": ", 0), 0u) << run.Stderr;
    EXPECT_NE(run.Stderr.find("; try '" + std::string(p.Name) + " --help'\n"), std::string::npos)
        << run.Stderr;
  }
}

INSTANTIATE_TEST_SUITE_P(AllThree, ProgramOptions, ::testing::ValuesIn(Programs),
                         [](const auto& info) { return TestCaseName(info.param.Name); });

TEST(CommandLine, TheHelpParserFindsShortAndLongFormsAndValues) {
  std::vector<ListedOption> listed = HelpOptions(
      "Usage: x [OPTION]...\n  -s, --scale N     text -z, -y\n      --sheet OUT.png  text\n"
      "  arrow keys  move\n  -h, --help        show\n");
  std::vector<std::string> got;
  for (const ListedOption& o : listed) got.push_back(o.Name + "=" + o.Value);
  EXPECT_EQ(got,
            (std::vector<std::string>{"-s=N", "--scale=N", "--sheet=OUT.png", "-h=", "--help="}));
  EXPECT_EQ(
      ManualOptions("\n.SH OPTIONS\n.TP\n.BR \\-s \", \" \\-\\-max\\-findings \" \\fIN\\fR\"\n"
                    "Text \\-\\-not\\-this.\n.TP\n.B \\-\\-\nEnd.\n.SH EXIT STATUS\n.TP\n"
                    ".B \\-\\-other\n"),
      (std::set<std::string>{"-s", "--max-findings"}));
}

}  // namespace

TEST(CommandLine, NewTakesAFileNotAFolder) {
  ScratchDir dir;
  std::filesystem::create_directory("pack");
  ChildEnd run = RunProgramWith({"--new", "pack"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Stderr, "vurnmap: --new needs a file name, not a folder; try 'vurnmap --help'\n");
}
