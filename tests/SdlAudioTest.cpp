// The window backend's speaker, captured by SDL's disk sound driver: tones
// that end while the device is still being looked for play once it is
// ready, in order, each with its length and the silence after it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/sdl/SdlAudio.h"
#include "pc/Backend.h"

namespace {
constexpr int Rate = 48000;

struct Sound {
  long Start, Length;
};

// The stretches of non-zero samples.
std::vector<Sound> Sounds(const std::vector<int16_t>& samples) {
  std::vector<Sound> out;
  for (long i = 0; i < static_cast<long>(samples.size()); ++i) {
    if (samples[i] == 0) continue;
    if (out.empty() || out.back().Start + out.back().Length != i)
      out.push_back({i, 1});
    else
      ++out.back().Length;
  }
  return out;
}

std::vector<int16_t> ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Samples in the time between two readings of the performance counter.
long SamplesBetween(Uint64 from, Uint64 to) {
  return static_cast<long>(static_cast<double>(to - from) * Rate /
                           static_cast<double>(SDL_GetPerformanceFrequency()));
}

// The lengths of the tones and silences follow the clock: each is checked
// against the counter read just before and after the calls that begin and
// end it, so that a busy machine, which makes them longer, changes nothing.
TEST(SdlAudio, TonesBeforeTheDeviceIsReadyPlayOnceItIsInOrderWithTheirLengths) {
  char dir[] = "/tmp/vurn-audio-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string capture = std::string(dir) + "/sound.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

  // Three tones of 10, 20 and 30 ms, 15 ms apart, before the device is asked
  // for; the counter before and after each call.
  const int lengths[] = {10, 20, 30};
  struct Calls {
    Uint64 OnBefore, OnAfter, OffBefore, OffAfter;
  } calls[3];
  for (int i = 0; i < 3; ++i) {
    calls[i].OnBefore = SDL_GetPerformanceCounter();
    BackendToneOn(500);
    calls[i].OnAfter = SDL_GetPerformanceCounter();
    SDL_Delay(lengths[i]);
    calls[i].OffBefore = SDL_GetPerformanceCounter();
    BackendToneOff();
    calls[i].OffAfter = SDL_GetPerformanceCounter();
    SDL_Delay(15);
  }
  OpenAudio();
  ASSERT_TRUE(AwaitAudio(5000)) << "the disk sound driver did not open: " << SDL_GetError();
  // The disk device takes the samples at the pace of a sound card: wait
  // until the capture holds the third tone and silence after it.
  std::vector<int16_t> samples;
  for (Uint32 until = SDL_GetTicks() + 10000; SDL_GetTicks() < until; SDL_Delay(10)) {
    samples = ReadCapture(capture);
    std::vector<Sound> sounds = Sounds(samples);
    if (sounds.size() >= 3 &&
        static_cast<long>(samples.size()) > sounds.back().Start + sounds.back().Length)
      break;
  }
  FinishAudio();

  samples = ReadCapture(capture);
  std::vector<Sound> sounds = Sounds(samples);
  ASSERT_EQ(sounds.size(), 3u) << "tones in " << samples.size() << " samples";
  for (int i = 0; i < 3; ++i) {
    const Calls& c = calls[i];
    EXPECT_GE(sounds[i].Length, SamplesBetween(c.OnAfter, c.OffBefore) - 1) << "tone " << i;
    EXPECT_LE(sounds[i].Length, SamplesBetween(c.OnBefore, c.OffAfter) + 1) << "tone " << i;
    if (i > 0) {
      const Calls& last = calls[i - 1];
      long gap = sounds[i].Start - sounds[i - 1].Start - sounds[i - 1].Length;
      EXPECT_GE(gap, SamplesBetween(last.OffAfter, c.OnBefore) - 1) << "silence before tone " << i;
      EXPECT_LE(gap, SamplesBetween(last.OffBefore, c.OnAfter) + 1) << "silence before tone " << i;
    }
  }
  unlink(capture.c_str());
  rmdir(dir);
}
}  // namespace
