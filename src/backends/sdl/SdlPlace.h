// Where the 640 x 480 picture sits in what the window shows: the one rule
// for the presenter (both ways) and the pointer.
#pragma once
#include "pc/Surface.h"

struct PicturePlace {
  int Scale;      // whole multiple, at least 1
  int Left, Top;  // the picture's top-left pixel in the area; negative when it is larger
};

// The largest whole scale at which the picture fits an area of width x
// height pixels (at least 1), centred on it.
constexpr PicturePlace PlacePicture(int width, int height) {
  int byWidth = width / GraphWidth, byHeight = height / GraphHeight;
  int scale = byWidth < byHeight ? byWidth : byHeight;
  if (scale < 1) scale = 1;
  return {scale, (width - GraphWidth * scale) / 2, (height - GraphHeight * scale) / 2};
}
