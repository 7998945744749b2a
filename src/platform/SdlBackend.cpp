// The window: the platform shown in an SDL window, with the keyboard, the
// speaker (a square wave on the sound device), the clock and the process.
#include <SDL.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Backend.h"
#include "platform/SdlKeys.h"
#include "platform/System.h"

// ---- Key translation ----

namespace {
constexpr int NoCode = -1;
constexpr int Ext = 0x100;  // a key without a character: 0, then this scan code

// Keys whose codes do not depend on the layout: what they give plain, with
// Shift, with Ctrl and with Alt.
struct KeyRow {
  SDL_Scancode Key;
  int Plain, Shift, Ctrl, Alt;
};
constexpr KeyRow KeyRows[] = {
    {SDL_SCANCODE_UP, Ext | 72, Ext | 72, Ext | 141, Ext | 152},
    {SDL_SCANCODE_DOWN, Ext | 80, Ext | 80, Ext | 145, Ext | 160},
    {SDL_SCANCODE_LEFT, Ext | 75, Ext | 75, Ext | 115, Ext | 155},
    {SDL_SCANCODE_RIGHT, Ext | 77, Ext | 77, Ext | 116, Ext | 157},
    {SDL_SCANCODE_HOME, Ext | 71, Ext | 71, Ext | 119, Ext | 151},
    {SDL_SCANCODE_END, Ext | 79, Ext | 79, Ext | 117, Ext | 159},
    {SDL_SCANCODE_PAGEUP, Ext | 73, Ext | 73, Ext | 132, Ext | 153},
    {SDL_SCANCODE_PAGEDOWN, Ext | 81, Ext | 81, Ext | 118, Ext | 161},
    {SDL_SCANCODE_INSERT, Ext | 82, Ext | 82, Ext | 146, Ext | 162},
    {SDL_SCANCODE_DELETE, Ext | 83, Ext | 83, Ext | 147, Ext | 163},
    {SDL_SCANCODE_F11, Ext | 133, Ext | 135, Ext | 137, Ext | 139},
    {SDL_SCANCODE_F12, Ext | 134, Ext | 136, Ext | 138, Ext | 140},
    {SDL_SCANCODE_RETURN, 13, 13, 10, Ext | 28},
    {SDL_SCANCODE_KP_ENTER, 13, 13, 10, Ext | 166},
    {SDL_SCANCODE_BACKSPACE, 8, 8, 127, Ext | 14},
    {SDL_SCANCODE_TAB, 9, Ext | 15, Ext | 148, Ext | 165},
    {SDL_SCANCODE_ESCAPE, 27, 27, 27, Ext | 1},
};

// The keypad's keys with Num Lock off stand for the grey keys printed on them.
struct KeypadKey {
  SDL_Scancode Key, Stands;
};
constexpr KeypadKey KeypadKeys[] = {
    {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},      {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP},  {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT},  {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
    {SDL_SCANCODE_KP_5, SDL_SCANCODE_UNKNOWN},  // prints no key of its own
};

// The PC scan codes of the letter keys a..z, for Alt with a letter.
constexpr uint8_t LetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

KeyCodes Give(int value) {
  KeyCodes k;
  if (value == NoCode) return k;
  if (value & Ext) {
    k.Count = 2;
    k.Codes[1] = static_cast<uint8_t>(value & 0xFF);
  } else {
    k.Count = 1;
    k.Codes[0] = static_cast<uint8_t>(value);
  }
  return k;
}

KeyCodes GiveText() {
  KeyCodes k;
  k.TextFollows = true;
  return k;
}

bool IsModifierOrLock(SDL_Scancode s) {
  return (s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_CAPSLOCK ||
         s == SDL_SCANCODE_NUMLOCKCLEAR || s == SDL_SCANCODE_SCROLLLOCK ||
         s == SDL_SCANCODE_PAUSE || s == SDL_SCANCODE_MODE;
}

// The letter a key stands for: its layout's letter, else its position's.
int LetterOf(SDL_Keycode sym, SDL_Scancode scancode) {
  if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a');
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A;
  return -1;
}

// Decodes one UTF-8 character at p and moves past it; -1 for a broken one.
long NextCodePoint(const unsigned char*& p) {
  unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || lead >= 0xF8) return -1;
  long cp = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if ((*p & 0xC0) != 0x80) return -1;  // stops before the offending byte
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  constexpr long Least[] = {0, 0x80, 0x800, 0x10000};
  return cp < Least[more] ? -1 : cp;  // overlong forms are broken ones
}
}  // namespace

KeyCodes TranslateKey(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
  bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;

  if (ctrl &&
      (scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE || scancode == SDL_SCANCODE_CANCEL ||
       sym == SDLK_CANCEL || scancode == SDL_SCANCODE_SCROLLLOCK)) {
    KeyCodes k;
    k.Break = true;
    return k;
  }
  if (IsModifierOrLock(scancode) || (mod & KMOD_GUI)) return KeyCodes{};

  for (const KeypadKey& pad : KeypadKeys) {
    if (pad.Key != scancode) continue;
    // Shift turns the keypad's digits into its grey keys and back, as on a PC.
    bool digits = ((mod & KMOD_NUM) != 0) != shift;
    if (!ctrl && !alt && digits) return GiveText();
    if (alt || pad.Stands == SDL_SCANCODE_UNKNOWN) return KeyCodes{};  // no Alt-keypad entry
    scancode = pad.Stands;
    shift = false;
    break;
  }

  for (const KeyRow& row : KeyRows)
    if (row.Key == scancode)
      return Give(alt ? row.Alt : ctrl ? row.Ctrl : shift ? row.Shift : row.Plain);

  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    int n = scancode - SDL_SCANCODE_F1;
    return Give(Ext | ((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + n));
  }

  if (!ctrl && !alt) return GiveText();

  int letter = LetterOf(sym, scancode);
  if (letter >= 0) return Give(alt ? Ext | LetterScanCodes[letter] : letter + 1);

  // The digit row by position (SDL counts it 1..9, 0 like the PC).
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    if (alt) return Give(Ext | (120 + (scancode - SDL_SCANCODE_1)));
    if (scancode == SDL_SCANCODE_2) return Give(Ext | 3);
    if (scancode == SDL_SCANCODE_6) return Give(30);
    return KeyCodes{};
  }

  switch (scancode) {
    case SDL_SCANCODE_MINUS:
      return Give(alt ? Ext | 130 : 31);
    case SDL_SCANCODE_EQUALS:
      return Give(alt ? Ext | 131 : NoCode);
    case SDL_SCANCODE_SPACE:
      return Give(32);
    case SDL_SCANCODE_LEFTBRACKET:
      return Give(alt ? NoCode : 27);
    case SDL_SCANCODE_BACKSLASH:
      return Give(alt ? NoCode : 28);
    case SDL_SCANCODE_RIGHTBRACKET:
      return Give(alt ? NoCode : 29);
    default:
      return KeyCodes{};
  }
}

int TextCodes(const char* utf8, uint8_t* out, int room) {
  int n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p && n < room) {
    long cp = NextCodePoint(p);
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
      out[n++] = static_cast<uint8_t>(cp);
  }
  return n;
}

// ---- The window ----

namespace {
// Libraries probing for a display or a sound device complain on standard
// error; the program says in one line what matters, so they are muted then.
int MuteStandardError() {
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  return saved;
}

void UnmuteStandardError(int saved) {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  close(saved);
}

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;
constexpr long WaitSliceMs = 100;  // a signal does not wake SDL's wait, so look this often

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
uint8_t Frame[FrameHeight][FrameWidth];
bool RedrawWanted = false;  // the window lost its picture (exposed, resized)
bool DropNextText = false;  // the key just pressed types nothing, whatever text follows
bool KeyArrived = false;    // a key code was pushed during this wait

void InterruptHandler(int) {
  BreakPending = 1;
}

[[noreturn]] void CannotOpenWindow() {
  const char* why = SDL_GetError();
  std::fprintf(stderr, "vurnmap: cannot open a window: %s\n", why && *why ? why : "no display");
  SDL_Quit();
  std::exit(1);
}

SDL_Texture* MakeTexture() {
  SDL_Texture* t = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, FrameWidth, FrameHeight);
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

void UploadFrame() {
  ComposeFrame(Frame);
  void* pixels;
  int pitch;
  if (SDL_LockTexture(Texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < FrameHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < FrameWidth; ++x) row[x] = 0xFF000000u | PaletteRgb[Frame[y][x] & 15];
  }
  SDL_UnlockTexture(Texture);
}

// The picture at the largest whole scale that fits, centred on black.
void ShowFrame() {
  RedrawWanted = false;
  int w = FrameWidth, h = FrameHeight;
  SDL_GetRendererOutputSize(Renderer, &w, &h);
  int scale = std::max(1, std::min(w / FrameWidth, h / FrameHeight));
  SDL_Rect place{(w - FrameWidth * scale) / 2, (h - FrameHeight * scale) / 2, FrameWidth * scale,
                 FrameHeight * scale};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Texture, nullptr, &place);
  SDL_RenderPresent(Renderer);
}

void PresentIfChanged() {
  if (FrameChanged) {
    FrameChanged = false;
    UploadFrame();
    RedrawWanted = true;
  }
  if (RedrawWanted) ShowFrame();
}

void Push(uint8_t code) {
  PushKeyCode(code);
  KeyArrived = true;
}

// Whether SDL queued text right behind the key just pressed: the character
// the system typed for that key, which arrives with it.
bool TextBehindKey(SDL_Event& next) {
  return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
         next.type == SDL_TEXTINPUT;
}

// Right Alt that types a character of its own (AltGr, as in AltGr-Q for @)
// rather than the key's plain one.
bool RightAltTypes(SDL_Keycode sym) {
  SDL_Event next;
  if (!TextBehindKey(next) || !next.text.text[0]) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(next.text.text);
  long typed = NextCodePoint(p);
  long plain = sym >= 'a' && sym <= 'z' ? sym - 'a' + 'A' : sym;
  return typed != sym && typed != plain;
}

bool IsKeypadDigit(SDL_Scancode s) {
  return (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) || s == SDL_SCANCODE_KP_PERIOD;
}

void KeyDown(const SDL_Keysym& key) {
  uint16_t mod = key.mod;
  if ((mod & KMOD_RALT) && !(mod & (KMOD_LALT | KMOD_CTRL)) && RightAltTypes(key.sym))
    mod &= ~KMOD_RALT;
  // Whether the keypad types digits is what the system did for this key;
  // SDL's Num Lock flag can be out of step (the lock changed elsewhere).
  if (IsKeypadDigit(key.scancode) && !(mod & (KMOD_CTRL | KMOD_ALT))) {
    SDL_Event next;
    bool digits = TextBehindKey(next);
    bool numLock = digits != ((mod & KMOD_SHIFT) != 0);
    mod = numLock ? (mod | KMOD_NUM) : (mod & ~KMOD_NUM);
  }
  KeyCodes k = TranslateKey(key.sym, key.scancode, mod);
  if (k.Break) BreakPending = 1;
  for (int i = 0; i < k.Count; ++i) Push(k.Codes[i]);
  DropNextText = !k.TextFollows;
}

void TextTyped(const char* text) {
  if (DropNextText) {
    DropNextText = false;
    return;
  }
  uint8_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  int n = TextCodes(text, codes, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (int i = 0; i < n; ++i) Push(codes[i]);
}

void WindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
      BreakPending = 1;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      RedrawWanted = true;
      break;
    default:
      break;
  }
}

void HandleEvent(const SDL_Event& e) {
  // Text that is a key's own arrives right behind its key press.
  if (e.type != SDL_TEXTINPUT && e.type != SDL_KEYDOWN) DropNextText = false;
  switch (e.type) {
    case SDL_KEYDOWN:
      KeyDown(e.key.keysym);
      break;
    case SDL_TEXTINPUT:
      TextTyped(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      WindowEvent(e.window);
      break;
    case SDL_QUIT:
      BreakPending = 1;
      break;
    case SDL_RENDER_TARGETS_RESET:
      RedrawWanted = true;
      break;
    case SDL_RENDER_DEVICE_RESET:  // textures are gone with the device
      if (Texture) SDL_DestroyTexture(Texture);
      Texture = MakeTexture();
      FrameChanged = true;
      break;
    default:
      break;
  }
}

void TakeEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}
}  // namespace

// ---- The speaker ----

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

// ---- The platform's part of the program ----

void OpenPlatform() {
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction interrupt {};
  interrupt.sa_handler = InterruptHandler;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);  // no restart: file operations see the break

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // an editor left waiting may blank
  int saved = MuteStandardError();
  bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
  UnmuteStandardError(saved);
  if (!opened) CannotOpenWindow();
  // SDL falls back to drivers that show nothing; those only when asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (!asked || !*asked) &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    SDL_SetError("no display");
    CannotOpenWindow();
  }
  Window = SDL_CreateWindow("VURN map maker", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            FrameWidth, FrameHeight, SDL_WINDOW_RESIZABLE);
  if (!Window) CannotOpenWindow();
  SDL_SetWindowMinimumSize(Window, FrameWidth, FrameHeight);
  Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (!Renderer) CannotOpenWindow();
  Texture = MakeTexture();
  if (!Texture) CannotOpenWindow();

  // Nothing here uses the mouse; its events would only wake the waits.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
    SDL_EventState(type, SDL_IGNORE);
  SDL_StartTextInput();
  saved = MuteStandardError();
  OpenAudio();
  UnmuteStandardError(saved);
  FrameChanged = true;
}

void WriteStandardOutput(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void EndProgram(int exitCode) {
  BackendToneOff();
  // Let a tone still in the queue finish, but never hold up the end for long.
  if (Audio) {
    Uint32 until = SDL_GetTicks() + ExitFlushMs;
    while (SDL_GetQueuedAudioSize(Audio) > 0 && SDL_GetTicks() < until) SDL_Delay(2);
    SDL_CloseAudioDevice(Audio);
  }
  // The window is left for the system to close with the process: tearing
  // SDL's video down here races its own wake-up message to the window, and
  // Xlib would end the program with code 1 instead of this one.
  _exit(exitCode);
}

bool BackendEnterGraphics() {
  FrameChanged = true;
  return Window != nullptr;
}

void BackendLeaveGraphics() {
  FrameChanged = true;
}

void BackendWait(long timeoutMs) {
  Uint64 start = SDL_GetTicks64();
  PresentIfChanged();
  KeyArrived = false;
  TakeEvents();
  if (RedrawWanted) ShowFrame();
  // Keys already waiting end only an open-ended wait: a timed wait with keys
  // typed ahead would otherwise spin.
  while (!KeyArrived && !BreakPending && !(timeoutMs < 0 && KeysWaiting())) {
    long slice = WaitSliceMs;
    if (timeoutMs >= 0) {
      long left = timeoutMs - static_cast<long>(SDL_GetTicks64() - start);
      if (left <= 0) return;
      slice = std::min(slice, left);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(slice))) {
      HandleEvent(e);
      TakeEvents();
    }
    if (RedrawWanted) ShowFrame();
  }
}

void BackendPoll() {
  TakeEvents();
}

long BackendNowMs() {
  return static_cast<long>(SDL_GetTicks64());
}

uint64_t BackendClockSeed() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
}
