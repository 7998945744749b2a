// Opening the platform. The process side (standard output, the end of the
// program) is declared in runtime/Process.h and implemented by each backend.
#pragma once
#include <cstddef>
#include <string_view>

#include "pc/Video.h"
#include "runtime/Process.h"

// The program's name: the banner's title, and the window's until it names
// the map's file.
constexpr char ProgramTitle[] = "VURN map maker";

// Started where no one sees the standard streams: from the desktop
// (--desktop) or as the page. An empty name at the save prompt then keeps
// the current file's name, and the title says when the banner waits for
// Enter. Off, as at start, the design's behaviour holds.
extern bool DesktopMode;

// How the window opens, from the command line.
struct WindowSettings {
  int Scale = 0;            // whole multiple of 640 x 480; 0: the largest that fits
  bool Fullscreen = false;  // desktop fullscreen from the start
  // Started from the desktop, where no one sees standard output: a stop
  // shows its message on the text screen and waits for a key first.
  bool ShowStops = false;
};

// The largest whole scale whose 640 x 480 frame fits in nine tenths of a
// usable desktop area of width x height pixels; at least 1.
constexpr int FittingScale(int width, int height) {
  int byWidth = width * 9 / 10 / GraphWidth, byHeight = height * 9 / 10 / GraphHeight;
  int scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 1 ? 1 : scale;
}

// The scale asked for on the command line, or when its 640 x 480 frame does
// not fit a usable desktop area of width x height pixels, the largest that
// fits it whole; at least 1.
constexpr int ScaleWithin(int asked, int width, int height) {
  if (asked * 640 <= width && asked * 480 <= height) return asked;
  int byWidth = width / 640, byHeight = height / 480;
  int scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 1 ? 1 : scale;
}

// Opens the window (or the headless twin). Run first, before anything else:
// without a display the program says so on standard error and ends with 1.
void OpenPlatform(const WindowSettings& settings = {});

// The window's title; the twin records it. Bytes that are no UTF-8 show as
// '?' in the window.
void ShowWindowTitle(std::string_view title);
// The title as a window shows it: UTF-8, with each byte of a broken
// sequence (or a control) as '?', as much as fits in `size` bytes with its
// ending NUL. Returns the length.
std::size_t TitleAsShown(std::string_view title, char* out, std::size_t size);
