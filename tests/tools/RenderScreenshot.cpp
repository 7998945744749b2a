// Renders the editor on the sample map through the headless twin and writes
// the frame as a PNG: the README's screenshot is the program's own drawing.
//   vurn_screenshot <map.txt> <out.png>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/Editor.h"
#include "platform/Backend.h"
#include "platform/Headless.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MAP PNG\n", argv[0]);
    return 2;
  }
  std::filesystem::path map = std::filesystem::absolute(argv[1]);
  std::filesystem::path out = std::filesystem::absolute(argv[2]);
  char tmpl[] = "/tmp/vurn-shot-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::filesystem::copy_file(map, dir / "map.txt");
  std::filesystem::current_path(dir);

  // Enter at the banner, the block brush, a few steps right with continuous
  // painting, then the cursor parked on the new wall.
  HeadlessReset();
  HeadlessType("\r2z");
  for (int i = 0; i < 4; ++i) HeadlessKeys({0, 77});
  HeadlessType("x");
  int code = HeadlessRun(+[] { ProgramMain(); });
  std::filesystem::remove_all(dir);
  if (code != HeadlessKeysRanOut) {
    std::fprintf(stderr, "the editor ended with %d\n", code);
    return 1;
  }

  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) {
    std::perror(out.c_str());
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, 640, 480, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_byte row[640 * 3];
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint32_t rgb = PaletteRgb[HeadlessLastFrame[y][x] & 0x0F];
      row[3 * x] = static_cast<png_byte>(rgb >> 16);
      row[3 * x + 1] = static_cast<png_byte>(rgb >> 8);
      row[3 * x + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return 0;
}
