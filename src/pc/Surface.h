// Graphics surface: a 640 x 480 picture of colour numbers, drawn with the
// classic procedural calls. Only Surface.cpp touches the pixels; the window
// (or the headless twin) shows them when the program begins to wait.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/Colours.h"
#include "pc/Video.h"

// The graphics request of the program: the VGA driver in its 640 x 480,
// 16-colour mode.
constexpr int16_t VgaDriver = 9;
constexpr int16_t VgaHiMode = 2;

constexpr int SolidFill = 1;  // SetFillStyle's pattern that fills every pixel

// The picture itself, one colour number (0..15) per pixel, [row][column].
extern uint8_t GraphPixels[GraphHeight][GraphWidth];

void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
void RestoreCrtMode();
void CloseGraph();
void ClearDevice();
void ResetSurface();  // drawing state and pixels as before any InitGraph
void SetColor(int colour);
void SetFillStyle(int pattern, int colour);
void Bar(int x1, int y1, int x2, int y2);
void MoveTo(int x, int y);
void LineRel(int dx, int dy);
void Rectangle(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void OutTextXY(int x, int y, std::string_view text);

// A block of w x h colour numbers with its top-left pixel at (x, y), copied
// from the surface into memory (GetImage) or from memory onto the surface in
// copy mode (PutImage), clipped at the surface's edges. In memory its rows
// lie `stride` bytes apart.
void GetImage(int x, int y, int w, int h, uint8_t* out, int stride);
void PutImage(int x, int y, int w, int h, const uint8_t* in, int stride);
