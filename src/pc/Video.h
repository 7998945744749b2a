// The VGA adapter as the rest of the PC sees it: the size of its graphics
// frame and whether graphics mode shows. The surface (Surface.h) draws in
// that mode, the text screen (TextScreen.h) leaves it for a stop, and the
// backends present frames of this size.
#pragma once

constexpr int GraphWidth = 640;
constexpr int GraphHeight = 480;

// True between a successful InitGraph and the next RestoreCrtMode/CloseGraph.
extern bool GraphActive;
