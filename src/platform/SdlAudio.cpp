// The speaker: a square wave queued on the sound device, each tone once its
// length is known. Silent when there is no sound device.
#include "platform/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/Backend.h"

namespace {
constexpr int ToneAmplitude = 3000;
constexpr long ShortestToneMs = 5;
constexpr long LongestToneMs = 10000;
constexpr Uint32 ExitFlushMs = 50;

SDL_AudioDeviceID Audio = 0;
int AudioRate = 0;
bool ToneSounding = false;
int ToneHertz = 0;
Uint64 ToneStart = 0;
Uint64 LastToneEnd = 0;
std::vector<int16_t> Samples;

}  // namespace

void OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // silent without sound
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  Audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if needed
  if (Audio == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  AudioRate = want.freq;
  SDL_PauseAudioDevice(Audio, 0);
}

namespace {

long SamplesSince(Uint64 from, Uint64 to) {
  Uint64 ticks = to > from ? to - from : 0;
  return static_cast<long>(static_cast<double>(ticks) * AudioRate /
                           static_cast<double>(SDL_GetPerformanceFrequency()));
}

void QueueSamples(long count, int hertz) {
  Samples.resize(static_cast<std::size_t>(count));
  bool audible = hertz > 0 && hertz < AudioRate / 2;
  for (long i = 0; i < count; ++i) {
    // Whole half-periods counted exactly, so the wave does not drift.
    long half = audible ? static_cast<long>(static_cast<int64_t>(i) * hertz * 2 / AudioRate) : 0;
    Samples[static_cast<std::size_t>(i)] =
        audible ? static_cast<int16_t>((half & 1) ? -ToneAmplitude : ToneAmplitude) : 0;
  }
  SDL_QueueAudio(Audio, Samples.data(), static_cast<Uint32>(count * sizeof(int16_t)));
}
}  // namespace

void BackendToneOn(int hertz) {
  BackendToneOff();
  Uint64 now = SDL_GetPerformanceCounter();
  // While the last tone still plays, the silence since it ended keeps its
  // place in the queue, so tones keep their spacing as well as their order.
  if (Audio && LastToneEnd && SDL_GetQueuedAudioSize(Audio) > 0)
    QueueSamples(std::min(SamplesSince(LastToneEnd, now), LongestToneMs * AudioRate / 1000), 0);
  ToneSounding = true;
  ToneHertz = hertz;
  ToneStart = now;
}

// The tone is queued once its length is known; a tone too short to hear
// still sounds for ShortestToneMs.
void BackendToneOff() {
  if (!ToneSounding) return;
  ToneSounding = false;
  LastToneEnd = SDL_GetPerformanceCounter();
  if (!Audio) return;
  long count = SamplesSince(ToneStart, LastToneEnd);
  count = std::max(count, ShortestToneMs * AudioRate / 1000);
  count = std::min(count, LongestToneMs * AudioRate / 1000);
  QueueSamples(count, ToneHertz);
}

void FinishAudio() {
  BackendToneOff();
  // Let a tone still in the queue finish, but never hold up the end for long.
  if (!Audio) return;
  Uint32 until = SDL_GetTicks() + ExitFlushMs;
  while (SDL_GetQueuedAudioSize(Audio) > 0 && SDL_GetTicks() < until) SDL_Delay(2);
  SDL_CloseAudioDevice(Audio);
  Audio = 0;
}
