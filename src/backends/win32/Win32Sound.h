// SPDX-License-Identifier: MIT
// The speaker through waveOut: a square wave of the tone's pitch, looped
// until the tone ends. Silent when the system has no sound device.
#pragma once

void SoundToneOn(int hertz);
void SoundToneOff();
void FinishSound();

// A square wave of `hertz` in `count` samples at `rate`, a whole number of
// periods so that it loops without a seam: the count it used (at most
// `room`), each sample +amplitude or -amplitude.
int SquareWave(int hertz, int rate, short amplitude, short* out, int room);
