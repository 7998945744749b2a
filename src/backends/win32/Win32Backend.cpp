// SPDX-License-Identifier: MIT
// The window on this system: the frame drawn with StretchDIBits at the
// largest whole scale that fits, centred on black; the keys through the one
// translation (Win32Keys.cpp), the pointer with its modifiers and double
// clicks, the tones through waveOut (Win32Sound.cpp), and the process.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Wide.h"
#include "backends/sdl/SdlPlace.h"
#include "backends/win32/Win32Keys.h"
#include "backends/win32/Win32Sound.h"
#include "os/Signals.h"
#include "pc/Backend.h"
#include "pc/Icon.h"
#include "pc/System.h"
#include "pc/TextScreen.h"
#include "runtime/Process.h"

namespace {
constexpr wchar_t WindowClass[] = L"vurnmap";
constexpr DWORD WindowedStyle = WS_OVERLAPPEDWINDOW;
// The longest single sleep in a wait. A waiting loop tests its conditions again at least about
// this often, even when no message comes.
constexpr long WaitSliceMs = 100;

struct WindowState {
  HWND Window = nullptr;
  WindowSettings Settings;
  // Set by Push and Pointer, cleared at the start of BackendWait, whose loop ends once it is true.
  bool KeyArrived = false;
  bool Fullscreen = false;
  // The window's place and size before fullscreen, filled on the way in and used on the way out.
  WINDOWPLACEMENT Windowed{};
  // A button counts as held from its press until its release is pushed or about to be pushed. Each
  // flag is cleared before this code gives up the capture, so that WM_CAPTURECHANGED does not push
  // a second release.
  bool LeftHeld = false, MiddleHeld = false;
  int WheelTurn = 0;  // of the wheel, in the system's units, not yet a whole step
};
WindowState Win;
// One byte a pixel, an index into Bitmap.Colours. The system takes the rows of a bitmap as padded
// to four bytes, so this plain array fits only while GraphWidth is a multiple of four.
uint8_t Frame[GraphHeight][GraphWidth];

// Laid out as the system's BITMAPINFO: the colour table must follow the header directly, as Paint
// passes this struct under that type.
struct FrameBitmap {
  BITMAPINFOHEADER Header;
  RGBQUAD Colours[16];
};
FrameBitmap Bitmap;

void Push(uint8_t code) {
  PushKeyCode(code);
  Win.KeyArrived = true;
}

// Draws the last composed Frame without composing a new one, so WM_PAINT can call it at any time.
// The four bands and the picture together cover the client area, which is why nothing needs to
// erase it first.
void Paint(HDC dc) {
  RECT area;
  GetClientRect(Win.Window, &area);
  PicturePlace place = PlacePicture(area.right, area.bottom);
  int w = GraphWidth * place.Scale, h = GraphHeight * place.Scale;
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Above and below over the full width, then left and right beside the picture only. A band is
  // empty or turned round when the picture reaches that edge, and the loop skips it.
  RECT bands[4] = {{0, 0, area.right, place.Top},
                   {0, place.Top + h, area.right, area.bottom},
                   {0, place.Top, place.Left, place.Top + h},
                   {place.Left + w, place.Top, area.right, place.Top + h}};
  for (RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, place.Left, place.Top, w, h, 0, 0, GraphWidth, GraphHeight, Frame,
                reinterpret_cast<BITMAPINFO*>(&Bitmap), DIB_RGB_COLORS, SRCCOPY);
}

// Composes and draws only when something changed since the last call. The waits call it after
// taking events, so the screen is up to date before the program sleeps.
void PresentBeforeWait() {
  if (!FrameChanged) return;
  FrameChanged = false;
  ComposeFrame(Frame);
  HDC dc = GetDC(Win.Window);
  Paint(dc);
  ReleaseDC(Win.Window, dc);
  // GDI may gather drawing calls in a batch; without the flush the new picture could stay unseen
  // during the wait that follows.
  GdiFlush();
}

RECT WorkAreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // Kept as the answer when the system cannot describe the monitor.
  RECT area{0, 0, 1024, 768};
  if (GetMonitorInfoW(monitor, &info)) area = info.rcWork;
  return area;
}

// Fullscreen is the same window without its frame, laid over the monitor it is on. The placement
// must be read before the style and size change, or the way back would restore the fullscreen
// size.
void ToggleFullscreen() {
  if (!Win.Fullscreen) {
    Win.Windowed.length = sizeof Win.Windowed;
    GetWindowPlacement(Win.Window, &Win.Windowed);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(Win.Window, MONITOR_DEFAULTTONEAREST), &info);
    SetWindowLongPtrW(Win.Window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    RECT r = info.rcMonitor;
    SetWindowPos(Win.Window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongPtrW(Win.Window, GWL_STYLE, WindowedStyle | WS_VISIBLE);
    SetWindowPlacement(Win.Window, &Win.Windowed);
    // Moves and sizes nothing: a changed style shows in the frame only after a call with
    // SWP_FRAMECHANGED.
    SetWindowPos(Win.Window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
  Win.Fullscreen = !Win.Fullscreen;
  InvalidateRect(Win.Window, nullptr, FALSE);
}

bool Held(int vk) {
  return (GetKeyState(vk) & 0x8000) != 0;
}

// Whether the key types a character with the keys held now.
bool KeyTypesText(UINT vk, UINT scan) {
  BYTE state[256];
  if (!GetKeyboardState(state)) return false;
  wchar_t out[8];
  // Flag 4: the keyboard's dead-key state is left as it was.
  int n = ToUnicode(vk, scan, state, out, 8, 4);
  // A dead key gives a negative count and a key without text gives 0; control characters lie below
  // 0x20. None of these counts as text.
  return n > 0 && out[0] >= 0x20;
}

// Takes a key message straight from the queue. A press ends as a fullscreen switch, as a break, as
// codes pushed at once, or as text that comes back later as WM_CHAR.
void KeyDown(const MSG& msg) {
  KeyPress key;
  key.VirtualKey = static_cast<unsigned>(msg.wParam);
  // The message packs the scan code in bits 16 to 23 of lParam, the extended flag in bit 24 and
  // "was already down" in bit 30.
  key.ScanCode = (static_cast<unsigned>(msg.lParam) >> 16) & 0xFF;
  key.Extended = (msg.lParam >> 24) & 1;
  key.Shift = Held(VK_SHIFT);
  key.Ctrl = Held(VK_CONTROL);
  key.Alt = Held(VK_MENU);
  key.RightAltAndLeftCtrl = Held(VK_RMENU) && Held(VK_LCONTROL);
  key.NumLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  key.Win = Held(VK_LWIN) || Held(VK_RWIN);
  // Asked only for AltGr, because the translation reads TypesText only together with
  // RightAltAndLeftCtrl.
  if (key.RightAltAndLeftCtrl) key.TypesText = KeyTypesText(key.VirtualKey, key.ScanCode);
  // Tested before the translation, so the fullscreen keys and their repeats give the program no
  // codes.
  if (IsFullscreenKey(key)) {
    if (!((msg.lParam >> 30) & 1)) ToggleFullscreen();  // not on the key's repeats
    return;
  }
  KeyCodes k = TranslateKeyPress(key);
  if (k.Break) BreakPending = 1;
  for (int i = 0; i < k.Count; ++i) Push(k.Codes[i]);
  // Posts the character to the queue, where the loop of TakeEvents finds it and WindowEvent pushes
  // it. Keys whose codes were pushed above must not come here as well.
  if (k.TextFollows) TranslateMessage(&msg);  // its WM_CHAR follows
}

uint8_t PointerMods(WPARAM flags, bool twice) {
  uint8_t mods = 0;
  if (flags & MK_SHIFT) mods |= PointerShift;
  if (flags & MK_CONTROL) mods |= PointerCtrl;
  // The mouse flags of a message carry Shift and Ctrl but not Alt, so Alt is asked of the
  // keyboard.
  if (Held(VK_MENU)) mods |= PointerAlt;
  if (twice) mods |= PointerDouble;
  return mods;
}

// Division rounding down, for b above 0. At scale 2 the pixel just left of the picture, -1, gives
// -((1 + 1) / 2) = -1; plain division would give 0, a column inside the picture.
long FloorDiv(long a, long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Turns a place in the client area into a pixel of the picture and queues the event. Places on the
// black bands or outside the window are passed on too, as negative or too large coordinates.
void Pointer(InputKind kind, LPARAM at, WPARAM flags, bool twice = false) {
  RECT area;
  GetClientRect(Win.Window, &area);
  PicturePlace place = PlacePicture(area.right, area.bottom);
  // The halves are signed: a captured pointer left of the window comes as 0xFFFF, which means -1.
  long x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
  long fx = FloorDiv(x - place.Left, place.Scale), fy = FloorDiv(y - place.Top, place.Scale);
  auto clamp = [](long v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  };
  PushPointerEvent(kind, clamp(fx), clamp(fy), PointerMods(flags, twice));
  Win.KeyArrived = true;
}

// The buttons a press holds until its release: the window keeps the
// pointer's events meanwhile, wherever the pointer goes.
void Capture() {
  if (Win.LeftHeld || Win.MiddleHeld)
    SetCapture(Win.Window);
  else
    ReleaseCapture();
}

LRESULT CALLBACK WindowEvent(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      // Messages already arrive while CreateWindowExW runs, before Win.Window is set, and Paint
      // needs that handle.
      if (Win.Window) Paint(dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Says the background is done. Paint covers the whole area itself, so erasing first would
      // only flicker.
      return 1;
    case WM_SIZE:
      // Scale and centring depend on the size, so the whole area is drawn again and not just the
      // uncovered part.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETMINMAXINFO: {
      // The smallest window is the one whose client area holds the picture at scale 1. This
      // message can come before Win.Window is set, so it is not used here.
      RECT r{0, 0, GraphWidth, GraphHeight};
      AdjustWindowRectEx(&r, WindowedStyle, FALSE, 0);
      auto* info = reinterpret_cast<MINMAXINFO*>(l);
      info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
      return 0;
    }
    case WM_CLOSE:
      // The window is not destroyed: closing it asks the program to stop, as a break does.
      BreakPending = 1;
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // False when the session goes on after all. Otherwise the process may be ended once this
      // returns, so the hooks run here; the exit code is 143.
      if (w) {  // the session ends: what the program holds is kept first
        RunEndHooks();
        FinishSound();
        ExitProcess(128 + 15);
      }
      return 0;
    case WM_CHAR: {
      int code = TypedCode(static_cast<unsigned>(w));
      // TypedCode gives -1 for characters outside its ranges, and these are dropped.
      if (code >= 0) Push(static_cast<uint8_t>(code));
      return 0;
    }
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
      return 0;  // no beep, no menu
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((w & 0xFFF0) == SC_KEYMENU) return 0;  // Alt and F10 are the program's keys
      break;
    case WM_KILLFOCUS:
      // Sends WM_CAPTURECHANGED while the flags are still set, and that case pushes the releases.
      // A drag thus ends when the window loses the keyboard.
      if (Win.LeftHeld || Win.MiddleHeld) ReleaseCapture();
      break;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second press of a double click comes as this message in place of a
    // button-down, so it must count as a press too.
    case WM_LBUTTONDBLCLK:
      Win.LeftHeld = true;
      Capture();
      Pointer(InputKind::LeftPress, l, w, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP:
      // A release whose press was not seen here, or whose drag has already ended, is dropped.
      if (!Win.LeftHeld) return 0;
      Win.LeftHeld = false;
      Capture();
      Pointer(InputKind::LeftRelease, l, w);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      Pointer(InputKind::RightPress, l, w, message == WM_RBUTTONDBLCLK);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      Win.MiddleHeld = true;
      Capture();
      Pointer(InputKind::MiddlePress, l, w, message == WM_MBUTTONDBLCLK);
      return 0;
    case WM_MBUTTONUP:
      if (!Win.MiddleHeld) return 0;
      Win.MiddleHeld = false;
      Capture();
      Pointer(InputKind::MiddleRelease, l, w);
      return 0;
    case WM_MOUSEMOVE:
      // A move with the left button held is the left button's; a move that
      // shows it up ends the drag as a release would.
      if (Win.LeftHeld) {
        bool up = !(w & MK_LBUTTON);
        if (up) Win.LeftHeld = false;
        Pointer(up ? InputKind::LeftRelease : InputKind::LeftMove, l, w);
      } else if (Win.MiddleHeld) {
        bool up = !(w & MK_MBUTTON);
        if (up) Win.MiddleHeld = false;
        Pointer(up ? InputKind::MiddleRelease : InputKind::MiddleMove, l, w);
      }
      // Covers a drag that ended through a move above; the capture stays while the other button is
      // held.
      if (!Win.LeftHeld && !Win.MiddleHeld && GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel's steps of WHEEL_DELTA each (a fine wheel gathers them),
      // at the pointer, whose place comes in screen coordinates here.
      Win.WheelTurn += GET_WHEEL_DELTA_WPARAM(w);
      POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
      ScreenToClient(window, &p);
      // Packed as the other mouse messages pack it, so that Pointer can unpack it the same way,
      // negative places included.
      LPARAM at = MAKELPARAM(p.x, p.y);
      WPARAM keys = GET_KEYSTATE_WPARAM(w);
      // Three turns of 40 make 120, one step. At most 16 steps are pushed for a message: a sum of
      // 3000 gives 16 and leaves 1080, which is then dropped so that it does not scroll on later.
      for (int i = 0; i < 16 && Win.WheelTurn >= WHEEL_DELTA; ++i, Win.WheelTurn -= WHEEL_DELTA)
        Pointer(InputKind::WheelUp, at, keys);
      for (int i = 0; i < 16 && Win.WheelTurn <= -WHEEL_DELTA; ++i, Win.WheelTurn += WHEEL_DELTA)
        Pointer(InputKind::WheelDown, at, keys);
      if (Win.WheelTurn >= WHEEL_DELTA || Win.WheelTurn <= -WHEEL_DELTA) Win.WheelTurn = 0;
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Setting the capture again for a second button names this same window and ends nothing.
      // When the capture goes elsewhere the real release may never arrive, so it is made up here
      // at the pointer's present place.
      if (reinterpret_cast<HWND>(l) != window && (Win.LeftHeld || Win.MiddleHeld)) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        LPARAM at = MAKELPARAM(p.x, p.y);
        if (Win.LeftHeld) Pointer(InputKind::LeftRelease, at, 0);
        if (Win.MiddleHeld) Pointer(InputKind::MiddleRelease, at, 0);
        Win.LeftHeld = Win.MiddleHeld = false;
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

// Empties the queue without waiting. Key presses go to KeyDown and not to WindowEvent, so the
// system's own handling, such as Alt+F4 closing the window, does not happen for them.
void TakeEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      BreakPending = 1;
      continue;
    }
    if (msg.hwnd == Win.Window && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) {
      KeyDown(msg);
      continue;  // the system's menu never sees Alt or F10
    }
    // Releases give no codes, and the system would take a lone Alt release as a call for the menu.
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) continue;
    DispatchMessageW(&msg);
  }
}

// Returns null when the bitmap cannot be made; the window class then shows the system's default
// icon.
HICON MakeIcon(int side) {
  uint32_t drawing[IconSide * IconSide];
  DrawIcon(drawing);
  BITMAPV5HEADER h{};
  h.bV5Size = sizeof h;
  h.bV5Width = side;
  // A negative height puts the top row first, the order in which the loop below writes.
  h.bV5Height = -side;
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* px = static_cast<uint32_t*>(bits);
  // Takes the nearest drawn pixel: at a side of twice IconSide each one fills a 2 by 2 block.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      px[y * side + x] = drawing[(y * IconSide / side) * IconSide + x * IconSide / side];
  HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  // The icon holds copies of both bitmaps, so these are ours to delete.
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

[[noreturn]] void CannotOpenWindow() {
  wchar_t text[256] = L"no display";
  // Read before any other system call can replace it. Without an error number the text stays "no
  // display".
  DWORD why = GetLastError();
  if (why)
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, why, 0,
                   text, 256, nullptr);
  char reason[768];
  ToUtf8(text, reason, sizeof reason);
  // The system's texts end in a line break; cutting at the first one keeps the report on one line.
  for (char* c = reason; *c; ++c)
    if (*c == '\r' || *c == '\n') *c = '\0';
  std::fprintf(stderr, "vurnmap: cannot open a window: %s\n", reason);
  std::fflush(stderr);
  ExitProcess(1);
}

// A write may take only part of the bytes, so it goes on from where the last one stopped. An error
// ends it silently and the rest is lost.
void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    int n = _write(fd, bytes, static_cast<unsigned>(size));
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}
}  // namespace

// ---- The platform's part of the program ----

void OpenPlatform(const WindowSettings& settings) {
  SetUpProcess();
  Win.Settings = settings;
  // Must come before the first window and the first size asked of the system, as both depend on
  // it.
  SetProcessDPIAware();  // whole pixels: the system does not scale the picture again

  Bitmap.Header.biSize = sizeof Bitmap.Header;
  Bitmap.Header.biWidth = GraphWidth;
  Bitmap.Header.biHeight = -GraphHeight;  // top row first
  Bitmap.Header.biPlanes = 1;
  Bitmap.Header.biBitCount = 8;
  Bitmap.Header.biCompression = BI_RGB;
  Bitmap.Header.biClrUsed = 16;
  // The low byte of a palette value is blue, the first field of RGBQUAD: 0xAA5500 becomes blue
  // 0x00, green 0x55, red 0xAA.
  for (int i = 0; i < 16; ++i)
    Bitmap.Colours[i] = {static_cast<BYTE>(PaletteRgb[i]), static_cast<BYTE>(PaletteRgb[i] >> 8),
                         static_cast<BYTE>(PaletteRgb[i] >> 16), 0};

  HINSTANCE self = GetModuleHandleW(nullptr);
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.style = CS_DBLCLKS | CS_OWNDC;
  c.lpfnWndProc = WindowEvent;
  c.hInstance = self;
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.hbrBackground = nullptr;
  c.lpszClassName = WindowClass;
  c.hIcon = MakeIcon(GetSystemMetrics(SM_CXICON));
  c.hIconSm = MakeIcon(GetSystemMetrics(SM_CXSMICON));
  if (!RegisterClassExW(&c)) CannotOpenWindow();

  POINT origin{0, 0};
  RECT work = WorkAreaOf(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY));
  int workW = work.right - work.left, workH = work.bottom - work.top;
  // A scale of 0 or less in the settings leaves the choice to the work area.
  int scale = settings.Scale > 0 ? settings.Scale : FittingScale(workW, workH);
  RECT r{0, 0, GraphWidth * scale, GraphHeight * scale};
  AdjustWindowRectEx(&r, WindowedStyle, FALSE, 0);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = work.left + (workW - w) / 2, y = work.top + (workH - h) / 2;
  wchar_t title[64];
  MultiByteToWideChar(CP_UTF8, 0, ProgramTitle, -1, title, 64);
  // A window larger than the work area would be centred to start outside it: 1300 wide in 1024
  // gives -138 from the left edge. It starts at the edge instead, so its title bar stays in reach.
  Win.Window = CreateWindowExW(0, WindowClass, title, WindowedStyle, x < work.left ? work.left : x,
                               y < work.top ? work.top : y, w, h, nullptr, nullptr, self, nullptr);
  if (!Win.Window) CannotOpenWindow();
  ShowWindow(Win.Window, SW_SHOWNORMAL);
  // Only after the window is shown at its normal size, as that placement is what leaving
  // fullscreen restores.
  if (settings.Fullscreen) ToggleFullscreen();
  SetForegroundWindow(Win.Window);
  FrameChanged = true;
}

void ShowWindowTitle(std::string_view title) {
  static char shown[PATH_MAX + 64], last[PATH_MAX + 64];
  static wchar_t wide[PATH_MAX + 64];
  // The window was created with this title, so a first call with the same text changes nothing.
  if (!last[0]) std::strcpy(last, ProgramTitle);
  std::size_t n = TitleAsShown(title, shown, sizeof shown);
  if (std::strcmp(shown, last) == 0) return;
  std::memcpy(last, shown, n + 1);
  MultiByteToWideChar(CP_UTF8, 0, shown, -1, wide, PATH_MAX + 64);
  SetWindowTextW(Win.Window, wide);
}

void WriteStandardOutput(const char* bytes, std::size_t size) {
  WriteAll(1, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  WriteAll(2, bytes, size);
}

void ShowStopOnScreen(std::string_view message, std::string_view cause) {
  if (Win.Settings.ShowStops) ShowStopMessage(message, cause);
}

bool StopsShowOnScreen() {
  return Win.Settings.ShowStops;
}

// The hooks run first, so whatever they print through the C streams is still flushed before the
// process ends.
void EndProgram(int exitCode) {
  RunEndHooks();
  FinishSound();
  std::fflush(stdout);
  std::fflush(stderr);
  ExitProcess(static_cast<UINT>(exitCode));
}

bool BackendEnterGraphics() {
  FrameChanged = true;
  return Win.Window != nullptr;
}

void BackendLeaveGraphics() {
  FrameChanged = true;
}

// Sleeps until a key, a pointer event, a break or the timeout. A negative timeout sets no limit
// but returns at once when keys are already waiting; with 0 the events are taken, the frame is
// drawn and it returns.
void BackendWait(long timeoutMs) {
  ULONGLONG start = GetTickCount64();
  Win.KeyArrived = false;
  TakeEvents();
  PresentBeforeWait();
  while (!Win.KeyArrived && !BreakPending && !(timeoutMs < 0 && KeysWaiting())) {
    long slice = WaitSliceMs;
    if (timeoutMs >= 0) {
      long left = timeoutMs - static_cast<long>(GetTickCount64() - start);
      if (left <= 0) return;
      // A timeout of 250 is slept as about 100, 100 and 50 when nothing arrives.
      if (left < slice) slice = left;
    }
    // MWMO_INPUTAVAILABLE also wakes for messages that were already in the queue when the wait
    // began; without it they could lie there for the whole slice.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(slice), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    TakeEvents();
    PresentBeforeWait();
  }
}

void BackendPoll() {
  TakeEvents();
}

// Files, pipes and the console here are read and written as they come; a
// wait for a partner not there yet is one slice with the window alive.
void BackendWaitForDescriptor(int fd, StreamWait) {
  TakeEvents();
  PresentBeforeWait();
  // Only a negative descriptor sleeps here. The frame is already drawn, so the screen is current
  // if the caller's read then holds the program.
  if (BreakPending || fd >= 0) return;
  MsgWaitForMultipleObjectsEx(0, nullptr, WaitSliceMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  TakeEvents();
}

void BackendReset() {}

long BackendNowMs() {
  return static_cast<long>(GetTickCount64());
}

uint64_t BackendClockSeed() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // The system counts in units of 100 ns, split into two halves; a tenth of the joined value is
  // microseconds.
  return (static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) / 10;
}

void BackendToneOn(int hertz) {
  SoundToneOn(hertz);
}

void BackendToneOff() {
  SoundToneOff();
}
