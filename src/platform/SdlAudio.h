// The window backend's speaker (SdlAudio.cpp); BackendToneOn and
// BackendToneOff (Backend.h) play on it.
#pragma once

// Opens the sound device; without one the speaker stays silent.
void OpenAudio();
// Ends the tone that sounds, lets the queue play out briefly, closes the device.
void FinishAudio();
