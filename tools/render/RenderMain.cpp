// vurnmap-render: draws map files exactly as the editor shows them after
// loading, with the editor's own drawing code on the surface of the plain
// backend, and writes each picture as an indexed PNG of the 16 colours; or
// one sheet of many maps, each labelled with its name.
#include <getopt.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFiles.h"
#include "editor/Editor.h"
#include "editor/MapView.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/Backend.h"
#include "pc/Surface.h"
#include "runtime/BoundedText.h"
#include "runtime/CommandLine.h"

namespace {
const char Usage[] =
    "Usage: vurnmap-render [OPTION]... MAP...\n"
    "Draws each map file as the VURN map maker shows it after loading, 640 x 480\n"
    "pixels times N, as an indexed PNG of the 16 colours. Without -o each map's\n"
    "picture goes beside it as NAME.png (in the working folder for a map that is\n"
    "no regular file in an ordinary folder); a MAP of - reads standard input, and\n"
    "its picture goes to standard output unless -o names a file. No picture ever\n"
    "replaces a map, and a picture that fails keeps the one that stood there.\n"
    "\n"
    "  -s, --scale N          every pixel as N x N pixels, N from 1 to 16 (default 1)\n"
    "  -c, --cursor X,Y       also draw the cursor box on column X (0-63), row Y\n"
    "                         (0-39), as the editor does when the cursor moves there\n"
    "                         from the start of its key loop\n"
    "  -o, --output OUT.png   the picture's file (one MAP only; - for standard output)\n"
    "      --sheet OUT.png    one picture of all the maps instead, in a grid, each\n"
    "                         map's cells labelled with its file name\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when every map was drawn; 1 when a map or a picture failed\n"
    "(the other maps are still drawn); 2 for a wrong command line.\n";

constexpr int MaxScale = 16;
constexpr int SheetOption = 256;  // --sheet has no short form

// A sheet's tile: the map's cells (and the bottom row of their squares),
// then a strip with the name; tiles lie a gap apart.
constexpr int TileMapRows = MapHeight * CellSize + 1;
constexpr int LabelRows = 16;
constexpr int TileWidth = GraphWidth;
constexpr int TileHeight = TileMapRows + LabelRows;
constexpr int TileGap = 8;
constexpr int LabelChars = TileWidth / 8 - 1;
constexpr long SheetSideLimit = 100000;      // pixels, after scaling
constexpr long SheetAreaLimit = 128L << 20;  // pixels, before scaling

void Complain(const std::string& text) {
  std::fprintf(stderr, "vurnmap-render: %s\n", text.c_str());
}

[[noreturn]] void WrongCommandLine(const std::string& text) {
  EndOnWrongCommandLine("vurnmap-render", text);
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

// A picture of colour numbers in memory, `Stride` bytes a row.
struct Picture {
  const uint8_t* Pixels;
  int Width, Height, Stride;
};

// Writes the picture, each pixel as scale x scale, as a four-bit indexed
// PNG; returns an empty text, or the cause of the failure.
std::string WritePng(FILE* file, const Picture& picture, int scale) {
  png_uint_32 width = static_cast<png_uint_32>(picture.Width * scale);
  png_uint_32 height = static_cast<png_uint_32>(picture.Height * scale);
  std::vector<png_byte> row((width + 1) / 2);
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
  png_set_user_limits(png, SheetSideLimit * MaxScale, SheetSideLimit * MaxScale);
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
  for (int y = 0; y < picture.Height; ++y) {
    const uint8_t* source = picture.Pixels + static_cast<long>(y) * picture.Stride;
    std::fill(row.begin(), row.end(), 0);
    for (png_uint_32 x = 0; x < width; ++x) {
      png_byte colour = source[x / scale] & 0x0F;
      row[x / 2] |= x % 2 ? colour : colour << 4;
    }
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return "";
}

struct Options {
  int Scale = 1;
  bool WithCursor = false;
  int CursorX = 0, CursorY = 0;
  std::string Output, Sheet;
};

// The editor's screen right after it loaded the map, and the cursor box
// drawn by a move from the key loop's start position when asked for.
void DrawAsLoaded(const Options& o) {
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
  DrawScreen();
  CursorX = LoopStartColumn;
  CursorY = LoopStartRow;
  Brush = BrushClear;
  if (o.WithCursor) MoveCursor(static_cast<int16_t>(o.CursorX), static_cast<int16_t>(o.CursorY));
}

std::string Shown(const std::string& map) {
  return map == "-" ? "standard input" : EscapedText(map);
}

// Reads and decodes one map into the editor's state; false after a
// complaint on standard error.
bool LoadOne(const std::string& map) {
  std::vector<uint8_t> bytes;
  std::string cause = ReadWholeFile(map, bytes);
  if (!cause.empty()) {
    Complain(Shown(map) + ": " + cause);
    return false;
  }
  if (!DecodeMapFile(bytes.data(), static_cast<long>(bytes.size()))) {
    Complain(Shown(map) +
             ": the minimal score is no numeral (the editor stops with Runtime error 106)");
    return false;
  }
  return true;
}

// The identities of the maps that exist, to refuse a picture onto any.
struct Inputs {
  std::vector<std::string> Maps;
  std::vector<FileIdentity> Ids;
  std::vector<bool> Known;

  explicit Inputs(const std::vector<std::string>& maps) : Maps(maps) {
    for (const std::string& map : maps) {
      FileIdentity id;
      Known.push_back(IdentityOf(map, id, STDIN_FILENO));
      Ids.push_back(id);
    }
  }
  // The map that `out` would replace, or null. Only a regular file is
  // replaced: a device may be both (/dev/null in, standard output to it).
  const std::string* ReplacedBy(const std::string& out) const {
    FileIdentity id;
    if (!IdentityOf(out, id, STDOUT_FILENO) || !id.Regular) return nullptr;
    for (size_t i = 0; i < Maps.size(); ++i)
      if (Known[i] && Ids[i] == id) return &Maps[i];
    return nullptr;
  }
};

// Writes the picture to `out` after the checks; false after a complaint.
bool WritePicture(const Inputs& inputs, const std::string& out, const Picture& picture, int scale) {
  std::string shownOut = out == "-" ? "standard output" : EscapedText(out);
  if (const std::string* map = inputs.ReplacedBy(out)) {
    Complain(shownOut + ": is the map " + Shown(*map) + " itself; name another picture");
    return false;
  }
  if (out == "-" && isatty(STDOUT_FILENO)) {
    Complain(shownOut + " is a terminal; name a file with -o");
    return false;
  }
  std::string cause =
      WriteOutputFile(out, [&](FILE* file) { return WritePng(file, picture, scale); });
  if (!cause.empty()) {
    Complain(shownOut + ": " + cause);
    return false;
  }
  return true;
}

int RenderEach(const Options& o, const std::vector<std::string>& maps) {
  Inputs inputs(maps);
  std::vector<std::string> outs;
  int code = 0;
  for (const std::string& map : maps) {
    std::string out = o.Output;
    if (out.empty()) out = map == "-" ? "-" : DefaultOutputName(map, ".png");
    bool taken = false;
    for (size_t i = 0; i < outs.size() && !taken; ++i) {
      if (!SameOutput(outs[i], out)) continue;
      Complain(Shown(map) + ": its picture " + EscapedText(out) + " would replace that of " +
               Shown(maps[i]) + "; draw it alone with -o");
      taken = true;
    }
    outs.push_back(out);
    if (taken) {
      code = 1;
      continue;
    }
    if (!LoadOne(map)) {
      code = 1;
      continue;
    }
    DrawAsLoaded(o);
    if (!WritePicture(inputs, out, {&GraphPixels[0][0], GraphWidth, GraphHeight, GraphWidth},
                      o.Scale))
      code = 1;
  }
  return code;
}

// The label of a tile: the name, its end kept when it is too long.
std::string Label(const std::string& map) {
  std::string name = Shown(map);
  if (static_cast<int>(name.size()) <= LabelChars) return name;
  return "..." + name.substr(name.size() - (LabelChars - 3));
}

int RenderSheet(const Options& o, const std::vector<std::string>& maps) {
  int count = static_cast<int>(maps.size());
  int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  int rows = (count + columns - 1) / columns;
  long width = static_cast<long>(columns) * (TileWidth + TileGap) - TileGap;
  long height = static_cast<long>(rows) * (TileHeight + TileGap) - TileGap;
  if (width * height > SheetAreaLimit || width * o.Scale > SheetSideLimit ||
      height * o.Scale > SheetSideLimit) {
    Complain(EscapedText(o.Sheet) + ": a sheet of " + std::to_string(count) + " maps would be " +
             std::to_string(width * o.Scale) + " x " + std::to_string(height * o.Scale) +
             " pixels; give fewer maps or a smaller --scale");
    return 1;
  }
  std::vector<uint8_t> sheet(static_cast<size_t>(width * height), DarkGrey);  // the gaps
  int code = 0, drawn = 0;
  for (int i = 0; i < count; ++i) {
    if (!LoadOne(maps[i])) {
      code = 1;
      continue;
    }
    DrawAsLoaded(o);
    SetFillStyle(SolidFill, Black);
    Bar(0, TileMapRows, TileWidth - 1, TileHeight - 1);
    SetColor(White);
    OutTextXY(4, TileMapRows + (LabelRows - 8) / 2, Label(maps[i]));
    long left = static_cast<long>(drawn % columns) * (TileWidth + TileGap);
    long top = static_cast<long>(drawn / columns) * (TileHeight + TileGap);
    for (int y = 0; y < TileHeight; ++y)
      std::memcpy(&sheet[static_cast<size_t>((top + y) * width + left)], GraphPixels[y], TileWidth);
    ++drawn;
  }
  if (drawn == 0) {
    Complain(EscapedText(o.Sheet) + ": no map could be drawn, so no sheet is written");
    return 1;
  }
  // The tiles of the maps that failed are left out, the grid kept.
  long usedRows = (drawn + columns - 1) / columns;
  long usedHeight = usedRows * (TileHeight + TileGap) - TileGap;
  long usedWidth = drawn < columns ? drawn * (TileWidth + TileGap) - TileGap : width;
  Picture picture{sheet.data(), static_cast<int>(usedWidth), static_cast<int>(usedHeight),
                  static_cast<int>(width)};
  if (!WritePicture(Inputs(maps), o.Sheet, picture, o.Scale)) return 1;
  return code;
}

void CursorArgument(const char* text, Options& o) {
  std::string pair = text;
  size_t comma = pair.find(',');
  if (comma == std::string::npos ||
      !ParseWhole(pair.substr(0, comma), 0, MapWidth - 1, o.CursorX) ||
      !ParseWhole(pair.substr(comma + 1), 0, MapHeight - 1, o.CursorY))
    WrongCommandLine("--cursor takes X,Y with X from 0 to 63 and Y from 0 to 39, not '" + pair +
                     "'");
  o.WithCursor = true;
}
}  // namespace

int main(int argc, char** argv) {
  static const option LongOptions[] = {{"scale", required_argument, nullptr, 's'},
                                       {"cursor", required_argument, nullptr, 'c'},
                                       {"output", required_argument, nullptr, 'o'},
                                       {"sheet", required_argument, nullptr, SheetOption},
                                       {"help", no_argument, nullptr, 'h'},
                                       {"version", no_argument, nullptr, 'V'},
                                       {nullptr, 0, nullptr, 0}};
  Options o;
  opterr = 0;  // the messages below are the program's own
  for (int c; (c = getopt_long(argc, argv, ":s:c:o:hV", LongOptions, nullptr)) != -1;) {
    switch (c) {
      case 's':
        if (!ParseWhole(optarg, 1, MaxScale, o.Scale))
          WrongCommandLine(std::string("--scale takes a whole number from 1 to 16, not '") +
                           optarg + "'");
        break;
      case 'c':
        CursorArgument(optarg, o);
        break;
      case 'o':
        o.Output = optarg;
        if (o.Output.empty()) WrongCommandLine("-o takes a file name, not an empty one");
        break;
      case SheetOption:
        o.Sheet = optarg;
        if (o.Sheet.empty()) WrongCommandLine("--sheet takes a file name, not an empty one");
        break;
      case 'h':
        std::fputs(Usage, stdout);
        return FinishStandardOutput("vurnmap-render", 0, 1);
      case 'V':
        std::printf("vurnmap-render %s\n", VURN_VERSION);
        return FinishStandardOutput("vurnmap-render", 0, 1);
      case ':':
        WrongCommandLine(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        WrongCommandLine(UnknownOption(argv[optind - 1], optopt, "hV"));
    }
  }
  std::vector<std::string> maps(argv + optind, argv + argc);
  if (maps.empty()) WrongCommandLine("no map file given");
  if (!o.Sheet.empty() && !o.Output.empty())
    WrongCommandLine("--sheet and -o each name the one picture; give one of them");
  if (!o.Output.empty() && maps.size() > 1)
    WrongCommandLine("-o names one picture, but " + std::to_string(maps.size()) +
                     " maps are given (--sheet draws them as one)");
  int standardInputs = 0;
  for (const std::string& map : maps) standardInputs += map == "-";
  if (standardInputs > 1) WrongCommandLine("standard input (-) can be read once only");
  return o.Sheet.empty() ? RenderEach(o, maps) : RenderSheet(o, maps);
}
