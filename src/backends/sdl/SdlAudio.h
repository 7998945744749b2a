// The window backend's speaker (SdlAudio.cpp); BackendToneOn and
// BackendToneOff (Backend.h) play on it.
#pragma once

// Starts opening the sound device on a thread of its own and returns at
// once. Tones that end before the device is ready play once it is, in order;
// without a device the speaker stays silent.
void OpenAudio();
// Waits at most timeoutMs for the device to be opened or found missing;
// true when it is ready.
bool AwaitAudio(long timeoutMs);
// Ends the tone that sounds, lets the queue play out briefly, closes the device.
void FinishAudio();
