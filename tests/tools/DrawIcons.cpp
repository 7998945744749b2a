// Writes and checks the icon's PNGs: the program's own drawing
// (pc/Icon.h), scaled by whole numbers to each size, so every size
// shows the same pixels.
//   vurn_icons write DIR   writes DIR/vurnmap-<size>.png for every size
//   vurn_icons check DIR   ends with 1 unless each PNG in DIR shows the drawing
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/Icon.h"

namespace {
constexpr int Base = IconSide;
constexpr int Sizes[] = {16, 32, 48, 64, 128, 256};

using Picture = std::vector<uint32_t>;  // size x size pixels, 0xAABBGGRR as PNG_FORMAT_RGBA

Picture Drawing() {
  uint32_t argb[IconSide * IconSide];
  DrawIcon(argb);
  Picture base(Base * Base);
  for (int i = 0; i < Base * Base; ++i)  // 0xAARRGGBB to the bytes R, G, B, A
    base[i] = (argb[i] & 0xFF00FF00u) | (argb[i] & 0xFF) << 16 | (argb[i] >> 16 & 0xFF);
  return base;
}

Picture Scaled(const Picture& base, int size) {
  int factor = size / Base;
  Picture out(size * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out[y * size + x] = base[(y / factor) * Base + x / factor];
  return out;
}

png_image Image(int size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return image;
}

std::string PathFor(const std::string& dir, int size) {
  return dir + "/vurnmap-" + std::to_string(size) + ".png";
}

bool Write(const std::string& path, const Picture& picture, int size) {
  png_image image = Image(size);
  if (png_image_write_to_file(&image, path.c_str(), 0, picture.data(), 0, nullptr)) return true;
  std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message);
  return false;
}

bool Matches(const std::string& path, const Picture& want, int size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message);
    return false;
  }
  if (image.width != static_cast<png_uint_32>(size) || image.height != image.width) {
    std::fprintf(stderr, "%s: %u x %u pixels, not %d x %d\n", path.c_str(), image.width,
                 image.height, size, size);
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  Picture got(want.size());
  if (!png_image_finish_read(&image, nullptr, got.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message);
    return false;
  }
  long differing = 0;
  for (std::size_t i = 0; i < want.size(); ++i) differing += got[i] != want[i];
  if (differing)
    std::fprintf(stderr, "%s: %ld of %zu pixels differ from the drawing\n", path.c_str(), differing,
                 want.size());
  return differing == 0;
}
}  // namespace

int main(int argc, char** argv) {
  bool write = argc == 3 && std::strcmp(argv[1], "write") == 0;
  bool check = argc == 3 && std::strcmp(argv[1], "check") == 0;
  if (!write && !check) {
    std::fprintf(stderr, "usage: %s write|check DIR\n", argv[0]);
    return 2;
  }
  Picture base = Drawing();
  bool ok = true;
  for (int size : Sizes) {
    Picture picture = Scaled(base, size);
    std::string path = PathFor(argv[2], size);
    ok = (write ? Write(path, picture, size) : Matches(path, picture, size)) && ok;
  }
  return ok ? 0 : 1;
}
