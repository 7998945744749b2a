// Reading a PNG back in the tests: its header, its palette and one colour
// index per pixel (indexed pictures of 1, 2, 4 or 8 bits unpacked).
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PngPicture {
  bool Read = false;
  uint32_t Width = 0, Height = 0;
  int ColourType = -1;
  int BitDepth = 0;               // as stored in the file, before unpacking
  std::vector<uint32_t> Palette;  // 0xRRGGBB
  std::vector<uint8_t> Indices;   // Width x Height, row by row
};

inline PngPicture ReadPng(const std::string& path) {
  PngPicture picture;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return picture;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return PngPicture{};
  }
  // The header's bit depth: byte 24, after the signature, the chunk's length
  // and type, the width and the height.
  unsigned char header[25];
  if (std::fread(header, 1, sizeof header, file) == sizeof header) picture.BitDepth = header[24];
  std::rewind(file);
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
  picture.Width = png_get_image_width(png, info);
  picture.Height = png_get_image_height(png, info);
  picture.ColourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &palette, &count) == PNG_INFO_PLTE)
    for (int i = 0; i < count; ++i)
      picture.Palette.push_back(palette[i].red << 16 | palette[i].green << 8 | palette[i].blue);
  if (picture.ColourType == PNG_COLOR_TYPE_PALETTE) {
    png_bytepp rows = png_get_rows(png, info);
    for (uint32_t y = 0; y < picture.Height; ++y)
      picture.Indices.insert(picture.Indices.end(), rows[y], rows[y] + picture.Width);
    picture.Read = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return picture;
}
