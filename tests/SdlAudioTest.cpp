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

#include "platform/Backend.h"
#include "platform/sdl/SdlAudio.h"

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

TEST(SdlAudio, TonesBeforeTheDeviceIsReadyPlayOnceItIsInOrderWithTheirLengths) {
  char dir[] = "/tmp/vurn-audio-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string capture = std::string(dir) + "/sound.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

  // Three tones of 10, 20 and 30 ms, 15 ms apart, before the device is asked for.
  const int lengths[] = {10, 20, 30};
  for (int ms : lengths) {
    BackendToneOn(500);
    SDL_Delay(ms);
    BackendToneOff();
    SDL_Delay(15);
  }
  OpenAudio();
  ASSERT_TRUE(AwaitAudio(5000)) << "the disk sound driver did not open: " << SDL_GetError();
  SDL_Delay(250);  // the disk device takes the samples at the pace of a sound card
  FinishAudio();

  std::ifstream in(capture, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  std::vector<Sound> sounds = Sounds(samples);
  ASSERT_EQ(sounds.size(), 3u) << "tones in " << samples.size() << " samples";
  for (int i = 0; i < 3; ++i) {
    long want = lengths[i] * Rate / 1000;
    EXPECT_GE(sounds[i].Length, want) << "tone " << i;
    EXPECT_LT(sounds[i].Length, want + 10 * Rate / 1000) << "tone " << i;
    if (i > 0) {
      long gap = sounds[i].Start - sounds[i - 1].Start - sounds[i - 1].Length;
      EXPECT_GE(gap, 15 * Rate / 1000 - Rate / 1000) << "silence before tone " << i;
      EXPECT_LT(gap, 25 * Rate / 1000) << "silence before tone " << i;
    }
  }
  unlink(capture.c_str());
  rmdir(dir);
}
}  // namespace
