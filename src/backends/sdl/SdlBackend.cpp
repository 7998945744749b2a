// The window: the platform shown in an SDL window, with the keyboard's
// events, the clock and the process. Key translation is in SdlKeys.cpp, the
// pointer in SdlPointer.cpp, the speaker in SdlAudio.cpp, the picture in
// SdlPresent.cpp.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/sdl/SdlAudio.h"
#include "backends/sdl/SdlDisplay.h"
#include "backends/sdl/SdlKeys.h"
#include "backends/sdl/SdlPointer.h"
#include "backends/sdl/SdlPresent.h"
#include "os/Signals.h"
#include "os/Streams.h"
#include "os/posix/Poll.h"
#include "pc/Backend.h"
#include "pc/Icon.h"
#include "pc/System.h"
#include "pc/TextScreen.h"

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

constexpr long WaitSliceMs = 100;  // a signal does not wake SDL's wait, so look this often

// The window opens once per process and runs the program once, so this is
// set as the window opens and never reset.
struct WindowState {
  SDL_Window* Handle = nullptr;
  // Where the program's own lines go: descriptor 2 as it was at the start,
  // since the sound device is probed on its own thread with descriptor 2
  // muted. Set once as the window opens; the end hooks, which a signal may
  // run, only read it.
  int ErrorOut = STDERR_FILENO;
  WindowSettings Settings;             // as OpenPlatform was given them
  bool RedrawWanted = false;           // the window lost its picture (exposed, resized)
  bool DropNextText = false;           // the key just pressed types nothing, whatever text follows
  bool KeyArrived = false;             // a key code or pointer event was pushed during this wait
  char LastTitle[PATH_MAX + 64] = "";  // the title set last; empty: the one it opened with
};
WindowState Window;

// Whether the process has too few descriptors left for a display
// connection and what comes with it (ulimit -n), which the libraries only
// report as no display.
bool OutOfDescriptors(int needed = 4) {
  constexpr int Needed = 4;
  if (needed > Needed) needed = Needed;
  int fds[Needed];
  int opened = 0;
  bool out = false;
  for (; opened < needed; ++opened) {
    fds[opened] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fds[opened] < 0) {
      out = errno == EMFILE || errno == ENFILE;
      break;
    }
  }
  for (int i = 0; i < opened; ++i) close(fds[i]);
  return out;
}

[[noreturn]] void CannotOpenWindow() {
  const char* why = SDL_GetError();
  rlimit files{};
  if (OutOfDescriptors() && getrlimit(RLIMIT_NOFILE, &files) == 0)
    std::fprintf(stderr, "vurnmap: cannot open a window: too many open files (the limit is %llu)\n",
                 static_cast<unsigned long long>(files.rlim_cur));
  else
    std::fprintf(stderr, "vurnmap: cannot open a window: %s\n", why && *why ? why : "no display");
  SDL_Quit();
  std::exit(1);
}

// What must be shown before each wait: a changed frame, or the frame shown
// last once more where the window lost its picture (exposed, resized). The
// picture sits at the largest whole scale that fits, centred on black.
void PresentBeforeWait() {
  if (ComposeChangedFrame())
    PresentFrame(PresentedFrame, Window.RedrawWanted);
  else if (Window.RedrawWanted)
    RedrawFrame();
  Window.RedrawWanted = false;
}

void Push(uint8_t code) {
  PushKeyCode(code);
  Window.KeyArrived = true;
}

// The text that SDL queued right behind the key just pressed, if any: the
// character the system typed for that key, which arrives with it.
const char* TextBehindKey(SDL_Event& next) {
  bool text = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
              next.type == SDL_TEXTINPUT;
  return text ? next.text.text : nullptr;
}

void KeyDown(const SDL_Keysym& key) {
  SDL_Event next;
  KeyCodes k = TranslateKey(key.sym, key.scancode, key.mod, TextBehindKey(next));
  if (k.Break) BreakPending = 1;
  for (int i = 0; i < k.Count; ++i) Push(k.Codes[i]);
  Window.DropNextText = !k.TextFollows;
}

void TextTyped(const char* text) {
  if (Window.DropNextText) {
    Window.DropNextText = false;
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
      PresentSizeChanged();
      Window.RedrawWanted = true;
      break;
    default:
      break;
  }
}

// The icon of the installed ones, at a whole scale of its drawing.
void ShowIcon() {
  constexpr int Side = IconSide * 4;
  static uint32_t drawing[IconSide * IconSide], pixels[Side * Side];
  DrawIcon(drawing);
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) pixels[y * Side + x] = drawing[y / 4 * IconSide + x / 4];
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, Side, Side, 32, Side * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;  // a window without its icon works all the same
  SDL_SetWindowIcon(Window.Handle, icon);
  SDL_FreeSurface(icon);
}

// Alt+Enter and F11 switch desktop fullscreen on and off; they are the
// window's own keys and never reach the program.
bool IsFullscreenKey(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_F11) return true;
  bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  return enter && (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL);
}

void ToggleFullscreen() {
  bool on = (SDL_GetWindowFlags(Window.Handle) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(Window.Handle, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  PresentSizeChanged();
  Window.RedrawWanted = true;
}

// The window's scale at start: as asked, else the largest that fits the
// usable area of the first display. An asked scale too large for that area
// is lowered, with one line saying so.
int StartScale(const WindowSettings& settings) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return settings.Scale > 0 ? settings.Scale : 1;
  if (settings.Scale <= 0) return FittingScale(usable.w, usable.h);
  int scale = ScaleWithin(settings.Scale, usable.w, usable.h);
  if (scale != settings.Scale) {
    char line[160];
    int n = std::snprintf(line, sizeof line,
                          "vurnmap: scale %d does not fit the screen's work area of %d x %d; "
                          "scale %d instead\n",
                          settings.Scale, usable.w, usable.h, scale);
    if (n > 0) WriteStandardError(line, static_cast<std::size_t>(n));
  }
  return scale;
}

void HandleEvent(const SDL_Event& e) {
  // Text that is a key's own arrives right behind its key press.
  if (e.type != SDL_TEXTINPUT && e.type != SDL_KEYDOWN) Window.DropNextText = false;
  switch (e.type) {
    case SDL_KEYUP:
      NoteKeyModifiers(e.key.keysym.mod);
      break;
    case SDL_KEYDOWN:
      NoteKeyModifiers(e.key.keysym.mod);
      if (IsFullscreenKey(e.key.keysym)) {
        if (!e.key.repeat) ToggleFullscreen();
        Window.DropNextText = true;
      } else {
        KeyDown(e.key.keysym);
      }
      break;
    case SDL_TEXTINPUT:
      TextTyped(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      // Keys released while another window has the focus come to nobody.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) NoteKeyModifiers(KMOD_NONE);
      WindowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      if (TakePointerEvent(e)) Window.KeyArrived = true;
      break;
    case SDL_QUIT:
      BreakPending = 1;
      break;
    case SDL_RENDER_TARGETS_RESET:
      Window.RedrawWanted = true;
      break;
    case SDL_RENDER_DEVICE_RESET:  // textures are gone with the device
      PresentDeviceLost();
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

// ---- The platform's part of the program ----

void OpenPlatform(const WindowSettings& settings) {
  SetUpProcess();
  Window.Settings = settings;

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class, by which the desktop finds its entry (the entry's
  // StartupWMClass; under Wayland, the entry's name), whatever the
  // program's file is called.
  setenv("SDL_VIDEO_X11_WMCLASS", "vurnmap", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.vurn.vurnmap", 0);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // an editor left waiting may blank
  // Without two descriptors even the muting below fails, and the libraries'
  // complaints would hide the cause.
  if (OutOfDescriptors(2)) CannotOpenWindow();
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
  int scale = StartScale(settings);
  Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  Window.Handle = SDL_CreateWindow(ProgramTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   GraphWidth * scale, GraphHeight * scale, flags);
  if (!Window.Handle) CannotOpenWindow();
  SDL_SetWindowMinimumSize(Window.Handle, GraphWidth, GraphHeight);
  ShowIcon();
  if (!OpenPresent(Window.Handle)) CannotOpenWindow();
  WatchDisplay();

  // The pointer's motion is of use only while the left or middle button
  // drags (SdlPointer.cpp); the wheel pages the pack view.
  StartPointer();
  SDL_StartTextInput();
  int errors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (errors >= 0) Window.ErrorOut = errors;
  OpenAudio();  // on a thread of its own: the first frame does not wait for it
  FrameChanged = true;
}

void ShowWindowTitle(std::string_view title) {
  char shown[sizeof Window.LastTitle];
  if (!Window.LastTitle[0]) std::strcpy(Window.LastTitle, ProgramTitle);
  std::size_t n = TitleAsShown(title, shown, sizeof shown);
  if (std::strcmp(shown, Window.LastTitle) == 0) return;
  std::memcpy(Window.LastTitle, shown, n + 1);
  SDL_SetWindowTitle(Window.Handle, shown);
}

void WriteStandardOutput(const char* bytes, std::size_t size) {
  WriteAllBytes(STDOUT_FILENO, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  WriteAllBytes(Window.ErrorOut, bytes, size);
}

bool StopsShowOnScreen() {
  return Window.Settings.ShowStops;
}

void ShowStopOnScreen(std::string_view message, std::string_view cause) {
  if (Window.Settings.ShowStops) ShowStopMessage(message, cause);
}

void EndProgram(int exitCode) {
  RunEndHooks();
  FinishAudio();
  // The window is left for the system to close with the process: tearing
  // SDL's video down here races its own wake-up message to the window, and
  // Xlib would end the program with code 1 instead of this one.
  _exit(exitCode);
}

bool BackendEnterGraphics() {
  FrameChanged = true;
  return Window.Handle != nullptr;
}

void BackendLeaveGraphics() {
  FrameChanged = true;
}

void BackendWait(long timeoutMs) {
  Uint64 start = SDL_GetTicks64();
  Window.KeyArrived = false;
  TakeEvents();
  PresentBeforeWait();
  // Keys already waiting end only an open-ended wait: a timed wait with keys
  // typed ahead would otherwise spin.
  while (!Window.KeyArrived && !BreakPending && !(timeoutMs < 0 && KeysWaiting())) {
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
    PresentBeforeWait();
  }
}

void BackendPoll() {
  TakeEvents();
}

// A file step that waits (a pipe, a terminal, a FIFO without a partner):
// the descriptor is polled in slices between the window's events, so that
// the window keeps its picture and a break or the close button is seen.
void BackendWaitForDescriptor(int fd, StreamWait wait) {
  for (;;) {
    TakeEvents();
    PresentBeforeWait();
    if (BreakPending) return;
    pollfd p{fd, PollEvents(wait), 0};
    int ready = fd >= 0 ? poll(&p, 1, WaitSliceMs) : poll(nullptr, 0, WaitSliceMs);
    if (fd < 0 || ready > 0 || (ready < 0 && errno != EINTR)) return;
  }
}

// The window opens once per process and runs the program once.
void BackendReset() {}

long BackendNowMs() {
  return static_cast<long>(SDL_GetTicks64());
}

uint64_t BackendClockSeed() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
}
