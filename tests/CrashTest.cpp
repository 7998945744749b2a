// The editor killed with SIGKILL at chosen points of a script of edits,
// pauses and saves, a few hundred times from one seed: a new start then
// keeps every change older than a second in a rescue copy (or the map file
// holds it), the map file is the earlier one or a saved one byte for byte,
// and nothing is in the folder but the map, the rescue and complete new
// files of the writer. Time is the twin's virtual clock, and each run
// reports its progress through a pipe: no outcome depends on timing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/System.h"
#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

constexpr unsigned Seed = 20261224;
constexpr int Runs = 200;
constexpr int Steps = 10;

// What the child reports at each mark: the step, the virtual time and the
// map as a rescue copy would hold it (with the depth of its file).
struct Report {
  int Step;
  long Clock;
  int Size;
  uint8_t Bytes[MapFileMaxSize];
};

int ReportFd = -1;
int StopAt = -1;  // the step at which the child waits to be killed (-1: it goes on)
constexpr int LastMark = Steps + 1;  // after the script, where every child waits

void SendReport(int step) {
  static Report report;
  report.Step = step;
  report.Clock = HeadlessClockMs;
  report.Size = FormatMapGrid(Map, MinScore, MapInFileWaveDepth(), report.Bytes);
  if (write(ReportFd, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(98);
  if (step == StopAt || step == LastMark)
    for (;;) pause();
}

bool ReadReport(int fd, Report& report) {
  std::size_t got = 0;
  auto* p = reinterpret_cast<char*>(&report);
  while (got < sizeof report) {
    ssize_t n = read(fd, p + got, sizeof report - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

std::string BytesOf(const Report& r) {
  return std::string(reinterpret_cast<const char*>(r.Bytes), static_cast<std::size_t>(r.Size));
}

// A saved file: the map with the numbers typed at the save.
std::string SavedFile(const std::string& map, int score, int depth) {
  return std::to_string(score) + " " + std::to_string(depth) + map.substr(map.find('\r'));
}

struct Step {
  long PauseMs;  // before its keys
  std::vector<int> Keys;
  int SavedScore = -1;  // a save: the numbers typed
  int SavedDepth = 0;
};

std::vector<Step> MakeScript(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int arrows[] = {72, 75, 77, 80};
  const char brushes[] = "123456789ab";
  std::vector<Step> steps;
  for (int i = 0; i < Steps; ++i) {
    Step s;
    const long pauses[] = {0, 150, 400, 700, 1100, 1600};
    s.PauseMs = pauses[pick(6)];
    int kind = pick(10);
    if (kind < 5) {  // a move or two, a brush and a paint
      for (int m = pick(3); m >= 0; --m) s.Keys.insert(s.Keys.end(), {0, arrows[pick(4)]});
      s.Keys.push_back(brushes[pick(11)]);
      s.Keys.push_back(' ');
    } else if (kind < 7) {  // a stroke of continuous painting
      s.Keys.push_back(brushes[pick(11)]);
      s.Keys.push_back('z');
      for (int m = 1 + pick(4); m > 0; --m) s.Keys.insert(s.Keys.end(), {0, arrows[pick(4)]});
      s.Keys.push_back('x');
    } else if (kind < 8) {
      s.Keys.push_back(26);  // Ctrl+Z
    } else {
      s.SavedScore = pick(500);
      s.SavedDepth = 1 + pick(9);
      for (char c :
           "s" + std::to_string(s.SavedScore) + "\r" + std::to_string(s.SavedDepth) + "\rmap.txt\r")
        s.Keys.push_back(static_cast<unsigned char>(c));
    }
    steps.push_back(s);
  }
  return steps;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename());
  return names;
}

TEST(CrashTest, EveryChangeOlderThanASecondSurvivesSigkill) {
  std::mt19937 random(Seed);
  const std::string initial = MapFileText(100, 5, {"S", "", "   .."});
  int rescues = 0, saves = 0, inFlight = 0;
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(Seed));
    ScratchDir dir;
    WriteFileBytes("map.txt", initial);
    std::vector<Step> steps = MakeScript(random);
    int killAt = static_cast<int>(random() % (Steps + 1));  // after the report of this step
    bool waits = random() % 2 == 0;  // the child waits at the step, or runs on into the kill

    ResetProgram();
    HeadlessType("\r");
    HeadlessMark(0);
    for (int i = 0; i < Steps; ++i) {
      HeadlessPause(steps[i].PauseMs);
      for (int k : steps[i].Keys) HeadlessKeys({k});
      HeadlessMark(i + 1);
    }
    HeadlessMark(LastMark);
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    ReportFd = reports[1];
    StopAt = waits ? killAt : -1;
    std::vector<Report> seen;
    ChildEnd end = RunChild(
        [&] {
          close(reports[0]);
          HeadlessOnMark = SendReport;
          OpenPlatform();
          HeadlessRun(+[] { ProgramMain(); });
        },
        [&](pid_t pid) {
          close(reports[1]);
          static Report r;
          while (ReadReport(reports[0], r)) {
            seen.push_back(r);
            if (r.Step == killAt) kill(pid, SIGKILL);
          }
          close(reports[0]);
        });
    ASSERT_EQ(end.Signal, SIGKILL) << end.Stderr;
    ASSERT_GT(static_cast<int>(seen.size()), killAt);
    inFlight += waits ? 0 : 1;

    // The files the map may hold: the earlier one, and each save that the
    // child may have made (the map it had before the save's step).
    std::set<std::string> files = {initial};
    std::set<std::string> states;  // what a complete rescue copy may hold
    for (std::size_t i = 0; i < seen.size(); ++i) {
      states.insert(BytesOf(seen[i]));
      if (i < Steps && steps[i].SavedScore >= 0)  // the step after report i saves
        files.insert(SavedFile(BytesOf(seen[i]), steps[i].SavedScore, steps[i].SavedDepth));
    }

    // The new start, with nothing typed but Enter and q.
    ResetProgram();
    HeadlessType("\rq");
    ChildEnd again = RunChild([] {
      OpenPlatform();
      _exit(HeadlessRun(+[] { ProgramMain(); }) & 0xFF);
    });
    ASSERT_EQ(again.ExitCode, 0) << again.Stdout << again.Stderr;

    std::string map = ReadFileBytes("map.txt");
    EXPECT_EQ(files.count(map), 1u) << "the map file is the earlier one or a saved one";
    saves += map != initial;

    // Every change older than a second at the kill: the map as it stood at
    // the last report more than a second before the report of the kill, or
    // a later one (a save's too, which may come before its report), is in
    // the rescue copy or the map file.
    long killClock = seen[killAt].Clock;
    std::size_t oldest = 0;
    for (std::size_t i = 0; i <= static_cast<std::size_t>(killAt); ++i)
      if (seen[i].Clock < killClock - 1000) oldest = i;
    std::set<std::string> enough;
    for (std::size_t i = oldest; i < seen.size(); ++i) {
      enough.insert(BytesOf(seen[i]));
      if (i < Steps && steps[i].SavedScore >= 0)
        enough.insert(SavedFile(BytesOf(seen[i]), steps[i].SavedScore, steps[i].SavedDepth));
    }
    std::set<std::string> names = Names(".");
    std::string rescue = names.count("map.txt.rescue") ? ReadFileBytes("map.txt.rescue") : "";
    rescues += !rescue.empty();
    EXPECT_TRUE(enough.count(rescue) || enough.count(map))
        << "killed at step " << killAt << (waits ? " (waiting)" : " (running)")
        << "; the rescue: " << (rescue.empty() ? "none" : rescue.substr(0, 20));

    // Nothing else but complete new files of the writer.
    for (const std::string& name : names) {
      if (name == "map.txt" || name == "map.txt.rescue") continue;
      std::string bytes = ReadFileBytes(name);
      EXPECT_TRUE(name[0] == '.' && (files.count(bytes) || states.count(bytes)))
          << name << " is no complete copy";
    }
    EXPECT_TRUE(Names(dir.StatePath + "/vurnmap").empty())
        << "the new start leaves no recovery copy behind";
  }
  // The seed gives runs of every kind.
  EXPECT_GT(rescues, Runs / 10);
  EXPECT_GT(saves, Runs / 10);
  EXPECT_GT(inFlight, Runs / 4);
}
}  // namespace
