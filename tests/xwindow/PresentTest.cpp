// The window's picture beyond the first 640 x 480: scaled and centred in a
// larger window, redrawn after being covered; the way of presenting logged
// only when asked; and the banner's tones in a capture of the sound device.
#include "xwindow/XHarness.h"

using namespace xwindow;

namespace {

class WindowPictureTest : public WindowTest {};

struct SizeCase {
  const char* Name;
  int W, H;
};

// Within the 1280 x 1024 screen, which the window must not leave to be read back.
const SizeCase SizeCases[] = {
    {"TwiceExactly", 1280, 960},     // scale 2, no band
    {"TwiceWithBands", 1280, 1010},  // scale 2, black above and below
    {"OnceCentred", 1100, 700},      // scale 1, black all round
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.Name;
}

class WindowSizeTest : public WindowPictureTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeTest, ShowsTheFrameScaledAndCentredThenBackAtItsOwnSize) {
  const SizeCase& c = GetParam();
  Keys keys = Type("\r") + Keys{Right, Down};
  TwinResult twin = RunTwin(keys, true);
  ASSERT_EQ(twin.Code, HeadlessKeysRanOut);
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(twin.Screen, "the keys");
  XMoveResizeWindow(Server.Dpy, Win, 0, 0, c.W, c.H);
  XSync(Server.Dpy, False);
  ExpectWindowShows(Placed(twin.Screen, c.W, c.H), "the resize", c.W, c.H);
  // A change shown at that size, then the window at its own size again.
  Keys more = Keys{Left};
  TwinResult after = RunTwin(keys + more, true);
  ASSERT_NO_FATAL_FAILURE(Press(more));
  ExpectWindowShows(Placed(after.Screen, c.W, c.H), "a key at that size", c.W, c.H);
  XResizeWindow(Server.Dpy, Win, Width, Height);
  XSync(Server.Dpy, False);
  ExpectWindowShows(after.Screen, "the resize back");
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest, ::testing::ValuesIn(SizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(WindowPictureTest, CoveredWindowIsRedrawnWhenUncovered) {
  Keys keys = Type("\r") + Keys{Up};
  TwinResult twin = RunTwin(keys, true);
  ASSERT_NO_FATAL_FAILURE(Launch(true));
  ASSERT_NO_FATAL_FAILURE(Press(keys));
  ExpectWindowShows(twin.Screen, "the keys");
  // A window of another client over it, white, then gone: the server keeps
  // no copy of what it hid.
  Display* dpy = Server.Dpy;
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
  int x, y;
  Window child;
  XTranslateCoordinates(dpy, Win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  Window cover =
      XCreateWindow(dpy, DefaultRootWindow(dpy), x + 100, y + 100, 300, 200, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(dpy, cover);
  XSync(dpy, False);
  Pause(200);
  XDestroyWindow(dpy, cover);
  XSync(dpy, False);
  ExpectWindowShows(twin.Screen, "the cover went");
}

// ---- The way of presenting, logged only when asked ----

struct WayCase {
  const char* Name;
  std::vector<std::string> Env;
  const char* Logged;  // a part of the line on standard error; "" for no output
};

const WayCase WayCases[] = {
    {"ChosenOnX11",
     {"VURN_PRESENT=", "VURN_DEBUG=1"},
     "video driver x11, frames shown through the window surface"},
    {"SurfaceForced",
     {"VURN_PRESENT=surface", "VURN_DEBUG=1"},
     "frames shown through the window surface"},
    {"RendererForced",
     {"VURN_PRESENT=renderer", "VURN_DEBUG=1"},
     "frames shown through the renderer "},
    {"SilentByDefault", {"VURN_PRESENT=", "VURN_DEBUG="}, ""},
};

void PrintTo(const WayCase& c, std::ostream* out) {
  *out << c.Name;
}

class PresentWayTest : public WindowTest, public ::testing::WithParamInterface<WayCase> {};

TEST_P(PresentWayTest, SaysTheWayOnStandardErrorOnlyWhenAsked) {
  const WayCase& c = GetParam();
  Real.StderrFile = RealDir.Path + "/stderr.txt";
  TwinResult twin = RunTwin(Type("\r"), true);
  ASSERT_NO_FATAL_FAILURE(Launch(true, {}, c.Env));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  ExpectWindowShows(twin.Screen, "Enter");
  std::string err = ReadFileBytes(Real.StderrFile);
  if (*c.Logged) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.Logged), std::string::npos) << err;
  } else {
    EXPECT_EQ(err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, PresentWayTest, ::testing::ValuesIn(WayCases),
                         [](const ::testing::TestParamInfo<WayCase>& info) {
                           return std::string(info.param.Name);
                         });

// ---- The banner's tones, captured by SDL's disk sound driver ----

constexpr int Rate = 48000;
constexpr int HalfPeriod = Rate / 500 / 2;  // 48 samples of one sign at 500 Hz
constexpr int ShortestTone = Rate * 5 / 1000;
constexpr long BannerTones = 14 + 23;  // one per character of the title and the credit line

// A stretch of a capture of 500 Hz square waves in which the wave never
// starts again: one tone, or tones that follow each other without a pause
// where each but the last is a whole number of periods long, so that the
// next runs on as the wave would have gone on.
struct Stretch {
  long Start, Length;
  // The most tones of at least ShortestTone it can hold: the joined ones
  // are whole periods, hence at least three (288 samples); the fewest is one.
  long MostTones() const { return 1 + std::max(0L, (Length - ShortestTone) / (6 * HalfPeriod)); }
};

// Every tone starts with a positive half period, so the wave starts again
// after silence, after a negative run cut short, and in the last half
// period of a positive run longer than one.
std::vector<Stretch> FindStretches(const std::vector<int16_t>& samples) {
  struct Run {
    int Sign;
    long Start, Length;
  };
  std::vector<Run> runs;
  for (long i = 0; i < static_cast<long>(samples.size()); ++i) {
    int sign = (samples[i] > 0) - (samples[i] < 0);
    if (runs.empty() || runs.back().Sign != sign)
      runs.push_back({sign, i, 1});
    else
      ++runs.back().Length;
  }
  std::vector<long> starts, ends;
  for (size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    const Run* before = r > 0 ? &runs[r - 1] : nullptr;
    if (run.Sign == 0) {
      if (before && before->Sign != 0) ends.push_back(run.Start);
      continue;
    }
    if (run.Sign > 0 && (!before || before->Sign == 0 || before->Length < HalfPeriod))
      starts.push_back(run.Start);
    if (run.Sign > 0 && run.Length > HalfPeriod)
      starts.push_back(run.Start + run.Length - HalfPeriod);
  }
  if (!runs.empty() && runs.back().Sign != 0) ends.push_back(static_cast<long>(samples.size()));
  std::sort(starts.begin(), starts.end());
  std::vector<Stretch> stretches;
  for (size_t i = 0; i < starts.size(); ++i) {
    long end = i + 1 < starts.size() ? starts[i + 1] : static_cast<long>(samples.size());
    for (long e : ends)
      if (e > starts[i] && e < end) {
        end = e;
        break;
      }
    stretches.push_back({starts[i], end - starts[i]});
  }
  return stretches;
}

std::vector<int16_t> ReadCapture(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

long TrailingSilence(const std::vector<int16_t>& samples) {
  long n = 0;
  while (n < static_cast<long>(samples.size()) && samples[samples.size() - 1 - n] == 0) ++n;
  return n;
}

long MostTones(const std::vector<Stretch>& stretches) {
  long most = 0;
  for (const Stretch& s : stretches) most += s.MostTones();
  return most;
}

class WindowSoundTest : public WindowTest {};

// The tones' lengths follow the machine's clock, so a busy machine makes
// some longer; what it cannot do is drop a tone, cut one short or break one
// in two. The capture must hold the banner's tones: no more stretches than
// tones, and room for every tone in them (the same count on a quiet
// machine, whose tones are all shorter than three periods).
TEST_F(WindowSoundTest, BannerTonesAllSoundInADiskCapture) {
  std::string capture = RealDir.Path + "/sound.raw";
  TwinResult twin = RunTwin(Type("\r"), true);
  ASSERT_EQ(static_cast<long>(twin.Tones), BannerTones);
  ASSERT_NO_FATAL_FAILURE(
      Launch(true, {}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture}));
  ASSERT_NO_FATAL_FAILURE(Press(Type("\r")));
  ExpectWindowShows(twin.Screen, "Enter");
  // The disk device takes its samples at the pace of a sound card, and the
  // end lets little of its queue play out: the quit waits until the capture
  // holds room for every tone and then half a second of silence, which no
  // pause between the banner's tones comes near.
  auto deadline = DeadlineIn(PatienceMs);
  for (std::vector<int16_t> samples;
       samples = ReadCapture(capture),
       TrailingSilence(samples) < Rate / 2 || MostTones(FindStretches(samples)) < BannerTones;) {
    if (Clock::now() >= deadline) break;
    Pause(PollMs);
  }
  ASSERT_NO_FATAL_FAILURE(Press(Type("q")));
  ASSERT_EQ(Real.WaitForExit(), 0);

  std::vector<int16_t> samples = ReadCapture(capture);
  std::vector<Stretch> stretches = FindStretches(samples);
  for (const Stretch& s : stretches)
    EXPECT_GE(s.Length, ShortestTone) << "a tone at sample " << s.Start << " is cut short";
  EXPECT_LE(static_cast<long>(stretches.size()), BannerTones)
      << "tones in " << samples.size() << " samples: more than were played";
  EXPECT_GE(MostTones(stretches), BannerTones)
      << "tones in " << samples.size() << " samples: some were lost";
}

}  // namespace
