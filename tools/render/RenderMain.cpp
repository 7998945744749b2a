// vurnmap-render: draws map files exactly as the editor shows them after
// loading, with the editor's own drawing code on the surface of the plain
// backend, and writes each picture as an indexed PNG of the 16 colours; or
// one sheet of many maps, each labelled with its name.
#include <getopt.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ToolFiles.h"
#include "editor/Editor.h"
#include "editor/MapView.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "map/MapReading.h"
#include "os/FileFacts.h"
#include "os/WholeFileRead.h"
#include "pc/Backend.h"
#include "pc/Surface.h"
#include "runtime/BoundedText.h"
#include "runtime/CommandLine.h"
#include "runtime/Notice.h"

namespace {
const char Usage[] =
    "Usage: vurnmap-render [OPTION]... MAP|FOLDER...\n"
    "Draws each map file as the VURN map maker shows it after loading, 640 x 480\n"
    "pixels times N, as an indexed PNG of the 16 colours. Without -o each map's\n"
    "picture goes beside it as NAME.png (in the working folder for a map that is\n"
    "no regular file in an ordinary folder); a MAP of - reads standard input, and\n"
    "its picture goes to standard output unless -o names a file. No picture ever\n"
    "replaces a map or any other file that is no PNG picture, and a picture that\n"
    "fails keeps the one that stood there. A FOLDER stands for its levels: its\n"
    ".txt files in the order of their names (numbers by value) or of its pack.txt\n"
    "(one name a line, the others after).\n"
    "\n"
    "  -s, --scale N          every pixel as N x N pixels, N from 1 to 16 (default 1)\n"
    "  -c, --cursor X,Y       also draw the cursor box on column X (0-63), row Y\n"
    "                         (0-39), as the editor does when the cursor moves there\n"
    "                         from the start of its key loop\n"
    "  -o, --output OUT.png   the picture's file (one MAP only; - for standard output)\n"
    "      --sheet OUT.png    one picture of all the maps instead, in a grid, each\n"
    "                         map's cells labelled with its file name; a map that\n"
    "                         cannot be drawn keeps its place as a frame with its\n"
    "                         name and the reason. Each side of a sheet is at most\n"
    "                         1000000 pixels\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when every map was drawn; 1 when a map or a picture failed\n"
    "(the other maps are still drawn); 2 for a wrong command line.\n";

constexpr int MaxScale = 16;
// Being above every character code, 256 cannot be mistaken for a short option when getopt_long
// returns it.
constexpr int SheetOption = 256;  // --sheet has no short form

// A sheet's tile: the map's cells (and the bottom row of their squares),
// then a strip with the name; tiles lie a gap apart.
constexpr int TileMapRows = MapHeight * CellSize + 1;
constexpr int LabelRows = 16;
constexpr int TileWidth = GraphWidth;
constexpr int TileHeight = TileMapRows + LabelRows;
constexpr int TileGap = 8;
constexpr int LabelChars = TileWidth / 8 - 1;
// The one limit of a sheet: a side of at most this many pixels after
// scaling, the most that PNG readers with libpng's usual limits take. A
// sheet is drawn a band of its rows at a time, so its memory stays within
// SheetBandBytes whatever its size.
constexpr long SheetSideLimit = 1000000;
constexpr long SheetBandBytes = 16L << 20;

void Complain(const std::string& text) {
  std::fprintf(stderr, "vurnmap-render: %s\n", text.c_str());
}

[[noreturn]] void WrongCommandLine(const std::string& text) {
  EndOnWrongCommandLine("vurnmap-render", text);
}

// A whole decimal number from min to max, nothing else.
bool ParseWhole(const std::string& text, int min, int max, int& value) {
  // Five digits at most keep the sum at or below 99999, so it cannot overflow an int. Leading
  // zeros count as digits: "00016" is 16, "000016" is refused. Signs and spaces are refused by the
  // digit test. `value` is overwritten even when the result is false.
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= min && value <= max;
}

// What the PNG writer's callbacks leave for the caller.
struct PngOutput {
  const ByteSink* Sink;
  int Error = 0;  // of the sink
  char Message[200] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(out->Message, sizeof out->Message, "%s", message);
  png_longjmp(png, 1);
}

// An empty handler keeps libpng's warnings off standard error, where its default handler would
// print them.
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngData(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (out->Error == 0) out->Error = (*out->Sink)(data, static_cast<long>(size));
  if (out->Error != 0) png_error(png, "write failed");
}

void OnPngFlush(png_structp) {}

// A picture of colour numbers, handed to the writer a row at a time: the
// row's `Width` pixels, unscaled.
struct Picture {
  int Width, Height;
  std::function<const uint8_t*(int y)> Row;
};

// Writes the picture, each pixel as scale x scale, as a four-bit indexed
// PNG into the sink; returns an empty text, or the cause of the failure.
std::string WritePng(const ByteSink& sink, const Picture& picture, int scale) {
  png_uint_32 width = static_cast<png_uint_32>(picture.Width) * static_cast<png_uint_32>(scale);
  png_uint_32 height = static_cast<png_uint_32>(picture.Height) * static_cast<png_uint_32>(scale);
  std::vector<png_byte> row((width + 1) / 2);
  PngOutput out{&sink};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return out.Error != 0 ? std::strerror(out.Error) : out.Message;
  }
  png_set_write_fn(png, &out, OnPngData, OnPngFlush);
  png_set_user_limits(png, SheetSideLimit, SheetSideLimit);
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
    const uint8_t* source = picture.Row(y);
    std::fill(row.begin(), row.end(), 0);
    for (png_uint_32 x = 0; x < width; ++x) {
      png_byte colour = source[x / static_cast<png_uint_32>(scale)] & 0x0F;
      row[x / 2] |= x % 2 ? colour : static_cast<png_byte>(colour << 4);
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

void EnterGraphics() {
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
}

// The editor's screen right after it loaded the map, and the cursor box
// drawn by a move from the key loop's start position when asked for.
void DrawAsLoaded(const Options& o) {
  EnterGraphics();
  DrawScreen();
  CursorX = LoopStartColumn;
  CursorY = LoopStartRow;
  Brush = BrushClear;
  if (o.WithCursor) MoveCursor(static_cast<int16_t>(o.CursorX), static_cast<int16_t>(o.CursorY));
}

std::string Shown(const std::string& map) {
  return map == "-" ? "standard input" : EscapedText(map);
}

const char NoNumeral[] =
    "the minimal score is no numeral (the editor stops with Runtime error 106)";

// Reads and decodes one map into `read`; an empty text, or the reason it
// cannot be drawn.
std::string ReadMap(const std::string& map, MapRead& read) {
  std::vector<uint8_t> bytes;
  std::string cause = ReadWholeFile(map, bytes);
  if (!cause.empty()) return cause;
  if (!DecodeMapGrid(bytes.data(), static_cast<long>(bytes.size()), read)) return NoNumeral;
  return "";
}

// The identities of the maps that exist, to refuse a picture onto any.
struct Inputs {
  const std::vector<std::string>& Maps;
  std::unordered_map<FileIdentity, size_t, FileIdentityHash> Index;

  explicit Inputs(const std::vector<std::string>& maps) : Maps(maps) {
    for (size_t i = 0; i < maps.size(); ++i) {
      FileIdentity id;
      if (IdentityOf(maps[i], id, 0)) Index.emplace(id, i);
    }
  }
  // The map that `out` would replace, or null. Only a regular file is
  // replaced: a device may be both (/dev/null in, standard output to it).
  const std::string* ReplacedBy(const std::string& out) const {
    FileIdentity id;
    if (!IdentityOf(out, id, 1) || id.Kind != FileKind::Regular) return nullptr;
    auto found = Index.find(id);
    return found == Index.end() ? nullptr : &Maps[found->second];
  }
};

// Whether the regular file at `path` is a PNG picture: its signature and
// its header chunk first, as every PNG begins.
bool IsPngPicture(const std::string& path) {
  static const char Start[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
  std::vector<uint8_t> head;
  WholeFileRead read = ReadWholeFileAt(path.c_str(), true, sizeof Start - 1, head);
  return read.Error == 0 && head.size() == sizeof Start - 1 &&
         std::memcmp(head.data(), Start, head.size()) == 0;
}

// Writes the picture to `out` after the checks; false after a complaint.
bool WritePicture(const Inputs& inputs, const std::string& out, const Picture& picture, int scale,
                  const std::function<std::string()>& afterRows = nullptr) {
  std::string shownOut = out == "-" ? "standard output" : EscapedText(out);
  if (const std::string* map = inputs.ReplacedBy(out)) {
    Complain(shownOut + ": is the map " + Shown(*map) + " itself; name another picture");
    return false;
  }
  FileIdentity id;
  if (out != "-" && IdentityOf(out, id) && id.Kind == FileKind::Regular && !IsPngPicture(out)) {
    Complain(shownOut + ": is no PNG picture, so it is not replaced; name another picture");
    return false;
  }
  if (out == "-" && IdentityOf(out, id, 1) && id.Terminal) {
    Complain(shownOut + " is a terminal; name a file with -o");
    return false;
  }
  std::string cause = WriteOutputFile(out, [&](const ByteSink& sink) {
    std::string failed = WritePng(sink, picture, scale);
    return failed.empty() && afterRows ? afterRows() : failed;
  });
  if (!cause.empty()) {
    Complain(shownOut + ": " + cause);
    return false;
  }
  return true;
}

int RenderEach(const Options& o, const std::vector<std::string>& maps) {
  Inputs inputs(maps);
  // The outputs so far, by name and by the file they are, to find two
  // maps that would write one picture; hashed, so that many maps cost in
  // proportion to their number.
  std::unordered_map<std::string, size_t> byName;
  std::unordered_map<FileIdentity, size_t, FileIdentityHash> byFile;
  int code = 0;
  for (size_t m = 0; m < maps.size(); ++m) {
    const std::string& map = maps[m];
    std::string out = o.Output;
    if (out.empty()) out = map == "-" ? "-" : DefaultOutputName(map, ".png");
    std::string key = OutputKey(out);
    FileIdentity id;
    bool onDisk = out != "-" && IdentityOf(out, id);
    auto earlier = byName.find(key);
    auto earlierFile = onDisk ? byFile.find(id) : byFile.end();
    const size_t* first = earlier != byName.end()       ? &earlier->second
                          : earlierFile != byFile.end() ? &earlierFile->second
                                                        : nullptr;
    if (first) {
      Complain(Shown(map) + ": its picture " + EscapedText(out) + " would replace that of " +
               Shown(maps[*first]) + "; draw it alone with -o");
      code = 1;
      continue;
    }
    byName.emplace(key, m);
    if (onDisk) byFile.emplace(id, m);
    MapRead read;
    std::string cause = ReadMap(map, read);
    if (!cause.empty()) {
      Complain(Shown(map) + ": " + cause);
      code = 1;
      continue;
    }
    PublishMapRead(read);
    DrawAsLoaded(o);
    Picture picture{GraphWidth, GraphHeight, [](int y) { return GraphPixels[y]; }};
    if (!WritePicture(inputs, out, picture, o.Scale)) code = 1;
    // A new picture is a file of its own now: a later map's default name
    // that leads to it is found by its identity.
    if (!onDisk && out != "-" && IdentityOf(out, id)) byFile.emplace(id, m);
  }
  return code;
}

// The label of a tile: the name, its end kept when it is too long.
std::string Label(const std::string& map) {
  std::string name = Shown(map);
  if (static_cast<int>(name.size()) <= LabelChars) return name;
  return name.replace(0, name.size() - (LabelChars - 3), "...");
}

// The text cut into lines of at most `width` characters, at blanks where
// it can be.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

// The tile of a map that cannot be drawn: an empty frame where its cells
// would be, with the reason in it, so that every map keeps its place.
void DrawFailedTile(const std::string& reason) {
  EnterGraphics();
  SetFillStyle(SolidFill, Black);
  Bar(0, 0, TileWidth - 1, TileHeight - 1);
  SetColor(LightGrey);
  Rectangle(0, 0, TileWidth - 1, TileMapRows - 1);
  std::vector<std::string> lines = Wrapped("not drawn: " + reason, LabelChars - 2);
  int top = (TileMapRows - static_cast<int>(lines.size()) * 12) / 2;
  SetColor(LightRed);
  for (size_t i = 0; i < lines.size(); ++i) OutTextXY(12, top + static_cast<int>(i) * 12, lines[i]);
}

// A map's place on a sheet: its map read, or why it could not be.
struct Tile {
  MapRead Read;
  std::string Failure;
};

int RenderSheet(const Options& o, const std::vector<std::string>& maps) {
  int count = static_cast<int>(maps.size());
  int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  int rows = (count + columns - 1) / columns;
  long width = static_cast<long>(columns) * (TileWidth + TileGap) - TileGap;
  long height = static_cast<long>(rows) * (TileHeight + TileGap) - TileGap;
  if (width * o.Scale > SheetSideLimit || height * o.Scale > SheetSideLimit) {
    Complain(EscapedText(o.Sheet) + ": a sheet of " + std::to_string(count) + " maps would be " +
             std::to_string(width * o.Scale) + " x " + std::to_string(height * o.Scale) +
             " pixels, more than " + std::to_string(SheetSideLimit) +
             " a side; give fewer maps or a smaller --scale");
    return 1;
  }
  // The rows of the sheet are made a band at a time: the tiles of one row
  // of the sheet, read when the band reaches them, drawn, and the lines of
  // the band copied out; a band of a very wide sheet takes fewer lines and
  // draws its tiles again for the next lines.
  constexpr int BandRows = TileHeight + TileGap;
  long bandLines = std::clamp<long>(SheetBandBytes / width, 1, BandRows);
  std::vector<uint8_t> band(static_cast<size_t>(width * bandLines));
  std::vector<Tile> tiles(static_cast<size_t>(columns));
  int bandRow = -1;   // the row of tiles read into `tiles`
  long bandTop = -1;  // the sheet line that band[0] holds
  int code = 0, drawn = 0;
  auto readTiles = [&](int tileRow) {
    for (int c = 0; c < columns; ++c) {
      int i = tileRow * columns + c;
      if (i >= count) break;
      Tile& tile = tiles[static_cast<size_t>(c)];
      tile.Failure = ReadMap(maps[static_cast<size_t>(i)], tile.Read);
      if (tile.Failure.empty()) {
        ++drawn;
      } else {
        Complain(Shown(maps[static_cast<size_t>(i)]) + ": " + tile.Failure);
        code = 1;
      }
    }
    bandRow = tileRow;
  };
  auto fillBand = [&](long line) {
    int tileRow = static_cast<int>(line / BandRows);
    if (tileRow != bandRow) readTiles(tileRow);
    std::fill(band.begin(), band.end(), DarkGrey);  // the gaps and the empty places
    long first = line % BandRows;
    long lines = std::min<long>(bandLines, BandRows - first);
    for (int c = 0; c < columns; ++c) {
      int i = tileRow * columns + c;
      if (i >= count || first >= TileHeight) break;
      const Tile& tile = tiles[static_cast<size_t>(c)];
      if (tile.Failure.empty()) {
        PublishMapRead(tile.Read);
        DrawAsLoaded(o);
        SetFillStyle(SolidFill, Black);
        Bar(0, TileMapRows, TileWidth - 1, TileHeight - 1);
      } else {
        DrawFailedTile(tile.Failure);
      }
      SetColor(White);
      OutTextXY(4, TileMapRows + (LabelRows - 8) / 2, Label(maps[static_cast<size_t>(i)]));
      long left = static_cast<long>(c) * (TileWidth + TileGap);
      for (long y = first; y < std::min<long>(first + lines, TileHeight); ++y)
        std::memcpy(&band[static_cast<size_t>((y - first) * width + left)], GraphPixels[y],
                    TileWidth);
    }
    bandTop = line;
  };
  Picture picture{static_cast<int>(width), static_cast<int>(height), [&](int y) {
                    long line = y;
                    if (bandTop < 0 || line < bandTop || line >= bandTop + bandLines ||
                        line / BandRows != bandTop / BandRows)
                      fillBand(line);
                    return &band[static_cast<size_t>((line - bandTop) * width)];
                  }};
  // With no map drawn there is no sheet: the write is undone, and an
  // earlier sheet stays.
  auto noneDrawn = [&]() -> std::string {
    return drawn == 0 ? "no map could be drawn, so no sheet is written" : "";
  };
  if (!WritePicture(Inputs(maps), o.Sheet, picture, o.Scale, noneDrawn)) return 1;
  return code;
}

void CursorArgument(const char* text, Options& o) {
  std::string pair = text;
  // Splits at the first comma; a second one, as in "3,4,5", ends up in the row part and fails
  // there as no digit.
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
        std::printf("vurnmap-render %s\n%s\n", VURN_VERSION, VersionNotice);
        return FinishStandardOutput("vurnmap-render", 0, 1);
      case ':':
        WrongCommandLine(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        WrongCommandLine(UnknownOption(argv[optind - 1], optopt, "hV"));
    }
  }
  if (optind == argc) WrongCommandLine("no map file given");
  // A folder gives its levels, in the pack's order.
  std::vector<std::string> maps;
  int folderCode = 0;
  for (int i = optind; i < argc; ++i) {
    std::string arg = argv[i];
    std::vector<FolderMap> levels;
    std::string cause;
    if (arg == "-" || !IsFolder(arg.c_str())) {
      maps.push_back(arg);
    } else if (!MapFilesIn(arg, levels, cause)) {
      Complain(EscapedText(arg) + ": " + cause);
      folderCode = 1;
    } else {
      for (const FolderMap& level : levels) maps.push_back(level.Path);
    }
  }
  if (maps.empty()) {
    if (!folderCode) Complain("no map file in the folders given");
    return 1;
  }
  if (!o.Sheet.empty() && !o.Output.empty())
    WrongCommandLine("--sheet and -o each name the one picture; give one of them");
  if (!o.Output.empty() && maps.size() > 1)
    WrongCommandLine("-o names one picture, but " + std::to_string(maps.size()) +
                     " maps are given (--sheet draws them as one)");
  int standardInputs = 0;
  for (const std::string& map : maps) standardInputs += map == "-";
  if (standardInputs > 1) WrongCommandLine("standard input (-) can be read once only");
  int code = o.Sheet.empty() ? RenderEach(o, maps) : RenderSheet(o, maps);
  return code ? code : folderCode;
}
