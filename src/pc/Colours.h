// The numbers of the standard 16-colour palette, shared by the graphics
// surface and the text console.
#pragma once

// The standard 16-colour palette's numbers.
enum Colour : int {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};
