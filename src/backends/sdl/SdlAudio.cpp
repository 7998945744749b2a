// The speaker: a square wave queued on the sound device, each tone once its
// length is known. The device opens on a thread of its own, so that looking
// for it never holds up the window; tones that end before it is ready wait,
// with the silences between them, and play in order once it is. Silent when
// there is no sound device.
#include "backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "pc/Backend.h"
#include "runtime/Process.h"

namespace {
constexpr int AudioRate = 48000;  // asked for; SDL converts to what the device takes
constexpr int ToneAmplitude = 3000;
constexpr long ShortestToneMs = 5;
constexpr long LongestToneMs = 10000;
constexpr long MostWaitingMs = 20000;  // samples kept for a device still opening
constexpr Uint32 ExitFlushMs = 50;

enum class Device { NotAsked, Opening, Ready, Absent };

// The speaker's state. The device's part is shared with the thread that
// opens it and touched only under Lock; the tone's only by the program's
// thread.
struct SpeakerState {
  Device State = Device::NotAsked;
  SDL_AudioDeviceID Audio = 0;
  std::vector<int16_t> Waiting;  // samples queued before the device was ready

  bool ToneSounding = false;
  int ToneHertz = 0;
  Uint64 ToneStart = 0;
  Uint64 LastToneEnd = 0;
  std::vector<int16_t> Samples;  // the tone or silence being queued
};
SpeakerState Speaker;
// Beside the state, which they guard: a lock is neither copied nor reset.
std::mutex Lock;
std::condition_variable Settled;  // Opening ended

// Sound libraries probing for devices complain on standard error; the
// program has nothing to say about a missing device, so it is muted then.
void OpenDevice() {
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);

  SDL_AudioDeviceID device = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = AudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }

  std::lock_guard<std::mutex> hold(Lock);
  if (device) {
    if (!Speaker.Waiting.empty())
      SDL_QueueAudio(device, Speaker.Waiting.data(),
                     static_cast<Uint32>(Speaker.Waiting.size() * 2));
    SDL_PauseAudioDevice(device, 0);
    Speaker.Audio = device;
    Speaker.State = Device::Ready;
  } else {
    Speaker.State = Device::Absent;
  }
  Speaker.Waiting.clear();
  Speaker.Waiting.shrink_to_fit();
  Settled.notify_all();
}

// Hands samples to the device, or keeps them until it is ready.
void Queue(const int16_t* samples, long count) {
  std::lock_guard<std::mutex> hold(Lock);
  if (Speaker.State == Device::Ready) {
    SDL_QueueAudio(Speaker.Audio, samples, static_cast<Uint32>(count * sizeof(int16_t)));
  } else if (Speaker.State != Device::Absent && static_cast<long>(Speaker.Waiting.size()) + count <=
                                                    MostWaitingMs * AudioRate / 1000) {
    Speaker.Waiting.insert(Speaker.Waiting.end(), samples, samples + count);
  }
}

// Whether sound queued before still plays, or waits for the device.
bool StillPlaying() {
  std::lock_guard<std::mutex> hold(Lock);
  if (Speaker.State == Device::Ready) return SDL_GetQueuedAudioSize(Speaker.Audio) > 0;
  return Speaker.State != Device::Absent && !Speaker.Waiting.empty();
}

long SamplesSince(Uint64 from, Uint64 to) {
  Uint64 ticks = to > from ? to - from : 0;
  return static_cast<long>(static_cast<double>(ticks) * AudioRate /
                           static_cast<double>(SDL_GetPerformanceFrequency()));
}

void QueueSamples(long count, int hertz) {
  Speaker.Samples.resize(static_cast<std::size_t>(count));
  bool audible = hertz > 0 && hertz < AudioRate / 2;
  for (long i = 0; i < count; ++i) {
    // Whole half-periods counted exactly, so the wave does not drift.
    long half = audible ? static_cast<long>(static_cast<int64_t>(i) * hertz * 2 / AudioRate) : 0;
    Speaker.Samples[static_cast<std::size_t>(i)] =
        audible ? static_cast<int16_t>((half & 1) ? -ToneAmplitude : ToneAmplitude) : 0;
  }
  Queue(Speaker.Samples.data(), count);
}
}  // namespace

void OpenAudio() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    if (Speaker.State != Device::NotAsked) return;
    Speaker.State = Device::Opening;
  }
  // Devices coming and going are no concern here; their events would only
  // wake the waits.
  SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
  SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
  // Without a thread (no memory for its stack, no process slot left) the
  // editor is silent, and says so.
  try {
    std::thread(OpenDevice).detach();
  } catch (const std::system_error& e) {
    {
      std::lock_guard<std::mutex> hold(Lock);
      Speaker.State = Device::Absent;
    }
    char line[256];
    int n = std::snprintf(line, sizeof line, "vurnmap: no sound: cannot start its thread: %s\n",
                          e.code().message().c_str());
    if (n > 0)
      WriteStandardError(line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
  }
}

bool AwaitAudio(long timeoutMs) {
  std::unique_lock<std::mutex> hold(Lock);
  Settled.wait_for(hold, std::chrono::milliseconds(timeoutMs), [] {
    return Speaker.State == Device::Ready || Speaker.State == Device::Absent;
  });
  return Speaker.State == Device::Ready;
}

void BackendToneOn(int hertz) {
  BackendToneOff();
  Uint64 now = SDL_GetPerformanceCounter();
  // While the last tone still plays (or waits for the device), the silence
  // since it ended keeps its place in the queue, so tones keep their
  // spacing as well as their order.
  if (Speaker.LastToneEnd && StillPlaying())
    QueueSamples(std::min(SamplesSince(Speaker.LastToneEnd, now), LongestToneMs * AudioRate / 1000),
                 0);
  Speaker.ToneSounding = true;
  Speaker.ToneHertz = hertz;
  Speaker.ToneStart = now;
}

// The tone is queued once its length is known; a tone too short to hear
// still sounds for ShortestToneMs.
void BackendToneOff() {
  if (!Speaker.ToneSounding) return;
  Speaker.ToneSounding = false;
  Speaker.LastToneEnd = SDL_GetPerformanceCounter();
  long count = SamplesSince(Speaker.ToneStart, Speaker.LastToneEnd);
  count = std::max(count, ShortestToneMs * AudioRate / 1000);
  count = std::min(count, LongestToneMs * AudioRate / 1000);
  QueueSamples(count, Speaker.ToneHertz);
}

void FinishAudio() {
  BackendToneOff();
  // Let a tone still in the queue finish, but never hold up the end for long;
  // a device still opening is not waited for.
  Uint32 until = SDL_GetTicks() + ExitFlushMs;
  std::unique_lock<std::mutex> hold(Lock);
  if (Speaker.State != Device::Ready) return;
  while (SDL_GetQueuedAudioSize(Speaker.Audio) > 0 && SDL_GetTicks() < until) {
    hold.unlock();
    SDL_Delay(2);
    hold.lock();
  }
  SDL_CloseAudioDevice(Speaker.Audio);
  Speaker.Audio = 0;
  Speaker.State = Device::Absent;
}
