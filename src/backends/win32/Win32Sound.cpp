// SPDX-License-Identifier: MIT
#include "backends/win32/Win32Sound.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <mmsystem.h>

namespace {
// Plays one tone at a time by filling a static buffer with a square wave and having waveOut loop
// it. The first tone opens the device, and each new tone stops the old one before the shared
// samples and header are rewritten.
constexpr int Rate = 44100;
constexpr short Amplitude = 3000;
constexpr int Room = Rate / 2;  // half a second of samples at most

struct SoundState {
  HWAVEOUT Out = nullptr;
  bool Tried = false;  // the device was looked for
  bool Playing = false;
  WAVEHDR Header{};
  short Samples[Room];
};
SoundState Sound;

bool Open() {
  // A failed open is remembered too, so later tones return at once without asking the system
  // again.
  if (Sound.Tried) return Sound.Out != nullptr;
  Sound.Tried = true;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = Rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = Rate * 2;
  if (waveOutOpen(&Sound.Out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
    Sound.Out = nullptr;
  return Sound.Out != nullptr;
}
}  // namespace

int SquareWave(int hertz, int rate, short amplitude, short* out, int room) {
  if (hertz <= 0 || rate <= 0 || room <= 0) return 0;
  // As many whole periods as fit in about a tenth of a second (at least one).
  long periods = hertz / 10 > 0 ? hertz / 10 : 1;
  // For 440 Hz at 44100, 44 periods give 4410 samples; the division drops any fraction of a
  // sample.
  long count = periods * rate / hertz;
  while (count > room && periods > 1) {
    --periods;
    count = periods * rate / hertz;
  }
  if (count < 2) count = 2;
  if (count > room) count = room;
  for (long i = 0; i < count; ++i) {
    // Scaling by the final count spreads rounding over the loop: with 4410 samples and 44 periods,
    // sample 50 is in half 0, sample 51 in half 1.
    long half = 2 * i * periods / count;  // which half-period sample i lies in
    out[i] = half % 2 == 0 ? amplitude : static_cast<short>(-amplitude);
  }
  return static_cast<int>(count);
}

void SoundToneOff() {
  if (!Sound.Playing) return;
  // The reset ends the loop and hands the buffer back; unpreparing a header still queued would
  // fail.
  waveOutReset(Sound.Out);
  waveOutUnprepareHeader(Sound.Out, &Sound.Header, sizeof Sound.Header);
  Sound.Playing = false;
}

void SoundToneOn(int hertz) {
  SoundToneOff();
  if (!Open()) return;
  int count = SquareWave(hertz, Rate, Amplitude, Sound.Samples, Room);
  if (count == 0) return;
  Sound.Header = WAVEHDR{};
  Sound.Header.lpData = reinterpret_cast<LPSTR>(Sound.Samples);
  Sound.Header.dwBufferLength = static_cast<DWORD>(count * 2);
  Sound.Header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  Sound.Header.dwLoops = 0xFFFFFFFF;
  if (waveOutPrepareHeader(Sound.Out, &Sound.Header, sizeof Sound.Header) != MMSYSERR_NOERROR)
    return;
  Sound.Playing = waveOutWrite(Sound.Out, &Sound.Header, sizeof Sound.Header) == MMSYSERR_NOERROR;
  if (!Sound.Playing) waveOutUnprepareHeader(Sound.Out, &Sound.Header, sizeof Sound.Header);
}

void FinishSound() {
  SoundToneOff();
  if (Sound.Out) waveOutClose(Sound.Out);
  // Tried stays set, so a later tone finds no device and stays silent.
  Sound.Out = nullptr;
}
