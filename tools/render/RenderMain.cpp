// vurnmap-render: draws map files exactly as the editor shows them after
// loading, with the editor's own drawing code on the surface of the headless
// backend, and writes each picture as an indexed PNG of the 16 colours.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ToolFiles.h"
#include "editor/MapView.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "platform/Backend.h"
#include "platform/Surface.h"

namespace {
const char Usage[] =
    "Usage: vurnmap-render [--scale N] [--cursor X,Y] [-o OUT.png] MAP...\n"
    "Draws each map file as the VURN map maker shows it after loading, 640 x 480\n"
    "pixels times N, as an indexed PNG of the 16 colours. Without -o each map's\n"
    "picture goes beside it as NAME.png; a MAP of - reads standard input, and its\n"
    "picture goes to standard output unless -o names a file.\n"
    "\n"
    "  --scale N     every pixel as N x N pixels, N from 1 to 16 (default 1)\n"
    "  --cursor X,Y  also draw the cursor box on column X (0-63), row Y (0-39), as\n"
    "                the editor's first move of the cursor there from column 31,\n"
    "                row 20 (its place at start) draws it\n"
    "  -o OUT.png    the picture's file (one MAP only; - for standard output)\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when every map was drawn, 1 otherwise; the other maps are\n"
    "still drawn.\n";

constexpr int MaxScale = 16;
constexpr int16_t StartCursorX = 31;  // where the editor's key loop puts the cursor
constexpr int16_t StartCursorY = 20;

void Complain(const std::string& text) {
  std::fprintf(stderr, "vurnmap-render: %s\n", text.c_str());
}

// A whole decimal number from min to max, nothing else.
bool ParseWhole(const std::string& text, int min, int max, int& value) {
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= min && value <= max;
}

char PngError[200];

void OnPngError(png_structp png, png_const_charp message) {
  std::snprintf(PngError, sizeof PngError, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Writes GraphPixels, each pixel as scale x scale, as a four-bit indexed
// PNG; returns an empty text, or the cause of the failure.
std::string WritePng(FILE* file, int scale) {
  static png_byte row[GraphWidth * MaxScale / 2];
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return errno != 0 ? std::strerror(errno) : PngError;
  }
  png_init_io(png, file);
  png_uint_32 width = GraphWidth * scale, height = GraphHeight * scale;
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(PaletteRgb[i] >> 16);
    palette[i].green = static_cast<png_byte>(PaletteRgb[i] >> 8);
    palette[i].blue = static_cast<png_byte>(PaletteRgb[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < GraphHeight; ++y) {
    std::memset(row, 0, (width + 1) / 2);
    for (png_uint_32 x = 0; x < width; ++x) {
      png_byte colour = GraphPixels[y][x / scale] & 0x0F;
      row[x / 2] |= x % 2 ? colour : colour << 4;
    }
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return "";
}

// The editor's screen right after it loaded the map, and the cursor box
// drawn by a move from the key loop's start position when asked for.
void DrawAsLoaded(bool withCursor, int16_t cursorX, int16_t cursorY) {
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
  DrawScreen();
  CursorX = StartCursorX;
  CursorY = StartCursorY;
  Brush = BrushClear;
  if (withCursor) MoveCursor(cursorX, cursorY);
}

// Renders one map into `out` ("-": standard output); false after a
// complaint on standard error.
bool RenderOne(const std::string& map, const std::string& out, int scale, bool withCursor,
               int16_t cursorX, int16_t cursorY) {
  std::string shownMap = map == "-" ? "standard input" : map;
  std::vector<uint8_t> bytes;
  std::string cause = ReadWholeFile(map, bytes);
  if (!cause.empty()) {
    Complain(shownMap + ": " + cause);
    return false;
  }
  if (!DecodeMapFile(bytes.data(), static_cast<long>(bytes.size()))) {
    Complain(shownMap +
             ": the minimal score is no numeral (the editor stops with Runtime error 106)");
    return false;
  }
  DrawAsLoaded(withCursor, cursorX, cursorY);

  bool toStdout = out == "-";
  if (toStdout && isatty(STDOUT_FILENO)) {
    Complain(shownMap + ": standard output is a terminal; name a file with -o");
    return false;
  }
  // Only a regular file that this run wrote is removed after a failure,
  // never a device or anything else that the name already stood for.
  struct stat before;
  bool wasOther = !toStdout && lstat(out.c_str(), &before) == 0 && !S_ISREG(before.st_mode);
  FILE* file = toStdout ? stdout : std::fopen(out.c_str(), "wb");
  std::string shownOut = toStdout ? "standard output" : out;
  if (!file) {
    Complain(shownOut + ": " + std::strerror(errno));
    return false;
  }
  errno = 0;
  cause = WritePng(file, scale);
  if (cause.empty() && std::fflush(file) != 0) cause = std::strerror(errno);
  if (!toStdout && std::fclose(file) != 0 && cause.empty()) cause = std::strerror(errno);
  if (!cause.empty()) {
    Complain(shownOut + ": " + cause);
    struct stat after;
    if (!toStdout && !wasOther && lstat(out.c_str(), &after) == 0 && S_ISREG(after.st_mode))
      std::remove(out.c_str());
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  int scale = 1, cursorX = 0, cursorY = 0;
  bool withCursor = false, optionsEnd = false;
  std::string output;
  std::vector<std::string> maps;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* option) -> const char* {
      if (i + 1 < argc) return argv[++i];
      Complain(std::string(option) + " wants a value (see --help)");
      return nullptr;
    };
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      maps.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("vurnmap-render %s\n", VURN_VERSION);
      return 0;
    } else if (arg == "--scale") {
      const char* text = value("--scale");
      if (!text) return 1;
      if (!ParseWhole(text, 1, MaxScale, scale)) {
        Complain(std::string("--scale ") + text + ": N is a whole number from 1 to 16");
        return 1;
      }
    } else if (arg == "--cursor") {
      const char* text = value("--cursor");
      if (!text) return 1;
      std::string pair = text;
      size_t comma = pair.find(',');
      withCursor = true;
      if (comma == std::string::npos ||
          !ParseWhole(pair.substr(0, comma), 0, MapWidth - 1, cursorX) ||
          !ParseWhole(pair.substr(comma + 1), 0, MapHeight - 1, cursorY)) {
        Complain("--cursor " + pair + ": X,Y with X from 0 to 63 and Y from 0 to 39");
        return 1;
      }
    } else if (arg == "-o" || arg == "--output") {
      const char* text = value("-o");
      if (!text) return 1;
      output = text;
    } else {
      Complain("unknown option " + arg + " (see --help)");
      return 1;
    }
  }
  if (maps.empty()) {
    Complain("no map file given (see --help)");
    return 1;
  }
  if (!output.empty() && maps.size() > 1) {
    Complain("-o names one picture, but " + std::to_string(maps.size()) + " maps are given");
    return 1;
  }
  int code = 0;
  for (const std::string& map : maps) {
    std::string out = output;
    if (out.empty() && map == "-") out = "-";
    if (out.empty()) {
      out = std::filesystem::path(map).replace_extension(".png").string();
      if (out == map) {
        Complain(map + ": its picture would replace it; name another with -o");
        code = 1;
        continue;
      }
    }
    if (!RenderOne(map, out, scale, withCursor, static_cast<int16_t>(cursorX),
                   static_cast<int16_t>(cursorY)))
      code = 1;
  }
  return code;
}
