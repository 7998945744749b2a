/*
 * Shows a folder of levels as pages of small pictures and lets keys and the pointer open, make,
 * copy, rename, delete, restore and reorder them. The state lives in one object, Pack, which Look
 * fills from the folder and Draw only reads. RunPackView loops: it draws, waits for an input,
 * looks again, and then acts on that input, so a command works on a fresh list. Commands that
 * change files call Look afterwards, because it rebuilds the list and settles which level is
 * chosen. The functions at the end connect the view with the editor: they work out the map's
 * folder, ask about unsaved edits and load the level picked.
 */
#include "editor/PackView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "editor/MapView.h"
#include "editor/Undo.h"
#include "keep/Keeping.h"
#include "map/MapFile.h"
#include "map/MapLint.h"
#include "map/MapReading.h"
#include "map/Pack.h"
#include "os/FileFacts.h"
#include "os/FilePaths.h"
#include "os/FolderListing.h"
#include "os/SafeWrite.h"
#include "os/Trash.h"
#include "pc/Input.h"
#include "pc/Surface.h"
#include "pc/System.h"
#include "pc/TextScreen.h"

namespace {

// The page's geometry: tiles of 160 x 106 pixels under a title line, each a
// picture of 2 x 2 pixels a cell with the level's mark and name below it.
constexpr int TileWidth = 160, TileHeight = 106, TilesTop = 20;
constexpr int Dot = 2;
constexpr int PictureWidth = MapWidth * Dot, PictureHeight = MapHeight * Dot;
// Centres the picture in its tile: with a map of 64 x 40 cells the picture is 128 x 80 pixels,
// which leaves (160 - 128) / 2 = 16 on either side.
constexpr int PictureLeft = (TileWidth - PictureWidth) / 2;
constexpr int NameRow = PictureHeight + 4;
// The mark and its gap take 12 pixels and a character 8, so a picture 128 wide leaves (128 - 12) /
// 8 = 14 characters.
constexpr int NameChars = (PictureWidth - 12) / 8;  // beside the mark
constexpr int LineChars = GraphWidth / 8 - 1;
constexpr int ChosenRow = 442, FindingRow = 454, AskRow = 468;

constexpr uint8_t Enter = 13, Escape = 27, Backspace = 8;

const char HelpLine[] = "Enter open  n new  c copy  r rename  d delete  u undo  < > move  Esc q";

// What a look learnt of one file. Level holds good as long as the file at Path still has the same
// Stamp.
struct CachedLevel {
  std::string Path;
  FileStamp Stamp;
  PackLevel Level;
};

struct PackViewState {
  std::string Folder;
  std::vector<PackLevel> Levels;     // in the pack's order
  std::vector<CachedLevel> Cache;    // as the last look found them
  std::vector<TrashedFile> Trashed;  // the deletes that undo takes back, last on top
  std::string Current;               // the level open in the editor
  bool MapOpen = false;
  // An index into Levels. It is 0 when there are no levels, so code that indexes with it must
  // first check that Levels is not empty.
  int Chosen = 0;
  int Pressed = -1;  // the level a left press is on, until its release
  std::string Note;  // what the last step did, in place of the keys' line
  // 0, or the error of the last look's listing; the footer shows it only when there are no levels.
  int FolderError = 0;
  long Checks = 0;
};
PackViewState Pack;

std::string PathOf(const std::string& name) {
  return Pack.Folder == "." ? name : InFolder(Pack.Folder, name);
}

// One level read and checked as vurnmap-lint would.
PackLevel CheckLevel(const LevelEntry& entry, const std::string& path) {
  PackLevel level;
  level.Name = entry.Name;
  std::vector<uint8_t> bytes;
  // Counted before the early returns, so a level that cannot be read counts as a check too.
  ++Pack.Checks;
  if (!entry.Problem.empty()) {
    level.Mark = LevelMark::Unreadable;
    level.Finding = "cannot be read: " + entry.Problem;
    return level;
  }
  if (int err = ReadLevelFile(path.c_str(), bytes)) {
    level.Mark = LevelMark::Unreadable;
    level.Finding = std::string("cannot be read: ") + ReasonText(err);
    return level;
  }
  long size = static_cast<long>(bytes.size());
  // When the decoding fails, the level's grid keeps its zeros. The lint below runs on the raw
  // bytes either way, so the findings do not depend on the picture.
  MapRead read{};
  if (DecodeMapGrid(bytes.data(), size, read))
    std::memcpy(level.Grid, read.Grid, sizeof level.Grid);
  std::vector<LintFinding> findings = LintMapBytes(bytes.data(), size);
  if (findings.empty()) return level;
  // The mark is taken from the list as a whole, but the text from its first finding alone. A list
  // that opens with a warning and holds an error further on is marked as an error while its text
  // begins with "warning: ".
  const LintFinding& first = findings.front();
  level.Mark = HasErrors(findings) ? LevelMark::Error : LevelMark::Warning;
  level.Finding = first.Severity == LintError ? "error: " : "warning: ";
  if (first.Line > 0) level.Finding = "line " + std::to_string(first.Line) + ": " + level.Finding;
  level.Finding += first.Message;
  return level;
}

int IndexOf(const std::string& name) {
  for (std::size_t i = 0; i < Pack.Levels.size(); ++i)
    if (Pack.Levels[i].Name == name) return static_cast<int>(i);
  return -1;
}

// A level of the last look: looked for first where it was then, then anywhere.
const CachedLevel* FindCached(const std::string& path, std::size_t at) {
  // The caller passes the entry's place in the new list. In an unchanged folder this hits at once;
  // after a level was added or removed before it the places shift, and the search below finds it.
  if (at < Pack.Cache.size() && Pack.Cache[at].Path == path) return &Pack.Cache[at];
  for (const CachedLevel& cached : Pack.Cache)
    if (cached.Path == path) return &cached;
  return nullptr;
}

// Each look at the folder: its levels now, a level read again only when its
// file changed since the last look.
void Look() {
  // Remembered by name before the list is cleared, because files that come, go or change order
  // move the indices.
  std::string chosen =
      Pack.Chosen < static_cast<int>(Pack.Levels.size()) ? Pack.Levels[Pack.Chosen].Name : "";
  std::vector<LevelEntry> entries;
  Pack.FolderError = PackLevels(Pack.Folder.c_str(), entries);
  std::vector<CachedLevel> seen;
  Pack.Levels.clear();
  for (const LevelEntry& entry : entries) {
    std::string path = PathOf(entry.Name);
    FileStamp stamp;
    StampOf(path.c_str(), stamp);
    // This points into the old cache. It stays valid through the loop because the new entries are
    // gathered in a vector of their own and the cache is replaced only afterwards.
    const CachedLevel* cached = FindCached(path, seen.size());
    if (!cached || !(cached->Stamp == stamp))
      seen.push_back({path, stamp, CheckLevel(entry, path)});
    else
      seen.push_back(*cached);
    Pack.Levels.push_back(seen.back().Level);
  }
  // Replacing the cache drops the levels that are no longer listed, so it does not grow from look
  // to look.
  Pack.Cache = std::move(seen);
  int again = IndexOf(chosen);
  int count = static_cast<int>(Pack.Levels.size());
  // A chosen level that is gone leaves the choice at its place or on the last level: with index 5
  // of 6 deleted, 5 is clamped to 4. The inner max keeps the upper bound at 0 for an empty list,
  // since clamp needs bounds in order.
  Pack.Chosen = again >= 0 ? again : std::clamp(Pack.Chosen, 0, std::max(count - 1, 0));
}

// A name as the 8 x 8 font shows it: each character beyond ASCII (a UTF-8
// sequence, or a byte that is none) as "?", cut with "~" beyond `limit`.
std::string Shown(const std::string& text, int limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int length = c < 0x80             ? 1
                 : (c & 0xE0) == 0xC0 ? 2
                 : (c & 0xF0) == 0xE0 ? 3
                 : (c & 0xF8) == 0xF0 ? 4
                                      : 1;
    // A sequence counts as one character only when its bytes are all there and each later one is a
    // continuation byte. Otherwise a single byte is consumed, so the bytes C3 A9 give one "?" and
    // a lone C3 at the end gives one as well, without reading past the text.
    bool whole = i + length <= text.size();
    for (int k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!whole) length = 1;
    out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    i += length;
  }
  // The "~" counts towards the limit: 20 characters with a limit of 14 become 13 and the "~". The
  // limit must be at least 1.
  if (static_cast<int>(out.size()) > limit) out = out.substr(0, limit - 1) + "~";
  return out;
}

// MapEdited tells of the map in memory, so it says something about this level only when that map
// is the level's own.
bool Unsaved(const PackLevel& level) {
  return Pack.MapOpen && level.Name == Pack.Current && MapEdited();
}

// The colour of a cell in the small picture: the colour of its glyph in the
// map view, the monsters, keys and doors each in one of their own.
uint8_t DotColour(CellCode code) {
  switch (code) {
    case CodeBlock:
      return White;
    case CodeExit:
      return LightMagenta;
    case CodeStart:
      return LightCyan;
    case CodePoint:
      return Green;
    case CodeMeater:
      return LightGreen;
    case CodeMonster1:
    case CodeMon2:
    case CodeMon3:
      return LightRed;
    case CodeKey:
      return Yellow;
    case CodeDoor:
      return Brown;
    default:
      return Black;
  }
}

// Error and Unreadable share a colour here; MarkLetter tells them apart with "!" and "x".
int MarkColour(LevelMark mark) {
  switch (mark) {
    case LevelMark::Clean:
      return LightGreen;
    case LevelMark::Warning:
      return Yellow;
    default:
      return LightRed;
  }
}

char MarkLetter(LevelMark mark) {
  switch (mark) {
    case LevelMark::Clean:
      return '+';
    case LevelMark::Warning:
      return '?';
    case LevelMark::Error:
      return '!';
    default:
      return 'x';
  }
}

void Text(int x, int y, int colour, const std::string& text) {
  SetColor(colour);
  OutTextXY(x, y, text);
}

void BlankRow(int y) {
  SetFillStyle(SolidFill, Black);
  // Clears from y - 1 to y + 9. The footer's closest rows are 12 pixels apart, so blanking one
  // leaves the next untouched: row 442 clears 441 to 451, and row 454 starts at 453.
  Bar(0, y - 1, GraphWidth - 1, y + 9);
}

void DrawTile(int slot, const PackLevel& level, bool chosen) {
  // Slots run along the rows: with four columns, slot 5 is column 1 of row 1, so its tile starts
  // at x 160 and y 20 + 106 = 126.
  int left = (slot % PackColumns) * TileWidth, top = TilesTop + (slot / PackColumns) * TileHeight;
  int x = left + PictureLeft;
  // Shared by the calls, which is harmless because both branches below overwrite it completely
  // before it is drawn.
  static uint8_t picture[PictureHeight][PictureWidth];
  if (level.Mark == LevelMark::Unreadable) {
    std::memset(picture, DarkGrey, sizeof picture);
  } else {
    for (int y = 0; y < PictureHeight; ++y)
      for (int c = 0; c < PictureWidth; ++c)
        picture[y][c] = DotColour(level.Grid[y / Dot][c / Dot]);
  }
  PutImage(x, top, PictureWidth, PictureHeight, &picture[0][0], PictureWidth);
  SetColor(chosen ? Yellow : DarkGrey);
  Rectangle(x - 1, top - 1, x + PictureWidth, top + PictureHeight);
  if (chosen) Rectangle(x - 2, top - 2, x + PictureWidth + 1, top + PictureHeight + 1);
  int y = top + NameRow;
  SetFillStyle(SolidFill, MarkColour(level.Mark));
  Bar(x, y - 1, x + 8, y + 8);
  // One character without a terminating zero, hence the explicit length when it is drawn.
  char letter[1] = {MarkLetter(level.Mark)};
  SetColor(Black);
  OutTextXY(x + 1, y, std::string_view(letter, 1));
  // The limit shrinks by two to leave room for the " *" added next, so a marked name still fits
  // beside the picture.
  std::string name = Shown(level.Name, Unsaved(level) ? NameChars - 2 : NameChars);
  if (Unsaved(level)) name += " *";
  Text(x + 12, y, chosen ? Yellow : White, name);
}

void DrawFooter(const std::string& ask) {
  BlankRow(ChosenRow);
  BlankRow(FindingRow);
  BlankRow(AskRow);
  if (!Pack.Levels.empty()) {
    const PackLevel& level = Pack.Levels[Pack.Chosen];
    std::string line = std::to_string(Pack.Chosen + 1) + "/" + std::to_string(Pack.Levels.size()) +
                       " " + level.Name + (Unsaved(level) ? " (unsaved edits)" : "");
    Text(8, ChosenRow, White, Shown(line, LineChars));
    std::string finding = level.Finding.empty() ? "clean: lint finds nothing" : level.Finding;
    Text(8, FindingRow, MarkColour(level.Mark), Shown(finding, LineChars));
  } else {
    Text(8, ChosenRow, White,
         Pack.FolderError
             ? Shown(std::string("the folder cannot be read: ") + ReasonText(Pack.FolderError),
                     LineChars)
             : "no level in this folder: n makes one");
  }
  if (!ask.empty())
    Text(8, AskRow, Yellow, Shown(ask, LineChars));
  else
    Text(8, AskRow, LightGrey, Pack.Note.empty() ? HelpLine : Shown(Pack.Note, LineChars));
}

void Draw(const std::string& ask = "") {
  SetFillStyle(SolidFill, Black);
  Bar(0, 0, GraphWidth - 1, GraphHeight - 1);
  int count = static_cast<int>(Pack.Levels.size());
  // The page follows from the chosen level, so moving the choice is what turns pages. The page
  // count rounds up: 17 levels give (17 + 15) / 16 = 2 pages, and an empty folder still shows one.
  int page = Pack.Chosen / PackPageSize,
      pages = std::max(1, (count + PackPageSize - 1) / PackPageSize);
  std::string head = "Pack " + (Pack.Folder == "." ? std::string("(this folder)") : Pack.Folder);
  std::string pageText = "page " + std::to_string(page + 1) + "/" + std::to_string(pages);
  // The folder's name gives way to the page text at the right: for "page 1/2", 8 characters long,
  // the limit is LineChars - 9.
  Text(8, 6, White, Shown(head, LineChars - 1 - static_cast<int>(pageText.size())));
  Text(GraphWidth - 8 - 8 * static_cast<int>(pageText.size()), 6, LightGrey, pageText);
  for (int slot = 0; slot < PackPageSize && page * PackPageSize + slot < count; ++slot) {
    int i = page * PackPageSize + slot;
    DrawTile(slot, Pack.Levels[i], i == Pack.Chosen);
  }
  DrawFooter(ask);
}

// The level under frame pixel (x, y) on the page shown, or -1.
int LevelAt(int x, int y) {
  // Tested before the divisions, which round towards zero: a pixel just above the tiles would
  // otherwise count as part of the first row.
  if (x < 0 || x >= GraphWidth || y < TilesTop || y >= TilesTop + PackRows * TileHeight) return -1;
  // A tile answers over its full area, margins and name included. Pixel (330, 130) is in row (130
  // - 20) / 106 = 1 and column 330 / 160 = 2, so slot 6; with level 20 chosen the page starts at
  // 16 and the result is 22.
  int slot = (y - TilesTop) / TileHeight * PackColumns + x / TileWidth;
  int i = Pack.Chosen / PackPageSize * PackPageSize + slot;
  return i < static_cast<int>(Pack.Levels.size()) ? i : -1;
}

// A key as the view reads it: a key without a character as 256 + its scan code.
int ReadKey() {
  uint8_t code = NextKeyCode();
  // The second read fetches the scan code that follows the 0. Adding 256 keeps such keys apart
  // from characters: Home, scan code 71, becomes 327.
  return code == 0 ? 256 + NextKeyCode() : code;
}

// One line's question in place of the keys' line: true for Y, false for N or Esc.
bool Confirm(const std::string& question) {
  // Drawn once, since nothing on the page changes while the question stands. No look happens here
  // either, so the list and the choice are the same for the caller after the answer.
  Draw(question + " Y/N");
  for (;;) {
    int key = ReadKey();
    if (key == 'y' || key == 'Y') return true;
    if (key == 'n' || key == 'N' || key == Escape) return false;
  }
}

// A name typed on the question's line: Enter takes it, Esc gives false.
bool AskName(const std::string& prompt, std::string& name) {
  // The name passed in is the text offered for editing. It is changed in place, so after Esc it
  // may hold a half-edited name that the caller has to ignore.
  for (;;) {
    Draw(prompt + name + "_");
    int key = ReadKey();
    if (key == Enter) return true;
    if (key == Escape) return false;
    if (key == Backspace) {
      // Takes back one UTF-8 character, not one byte: first its continuation bytes, then below the
      // byte that leads it.
      while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
        name.pop_back();
      if (!name.empty()) name.pop_back();
    } else if (key >= 32 && key < 256 && key != '/' && key != 127 && name.size() < 200) {
      // Bytes from 128 up are let in one at a time, so a UTF-8 character arrives over several
      // keys. A "/" is refused because it would make the name a path into another folder.
      name += static_cast<char>(key);
    }
  }
}

// Writes a new level file of that name only while no file has it; the next
// free name when one came first. 0 or the errno.
int WriteNewLevel(std::string& name, const std::vector<uint8_t>& bytes, uint32_t mode) {
  // The name is replaced in the caller's string when it was taken, so the caller must use it only
  // after this returns. The bound keeps the loop from running on if each free name is lost in
  // turn.
  for (int tries = 0; tries < 100; ++tries) {
    WholeFile how;
    how.NewName = true;
    how.NewMode = mode;
    int err =
        WriteWholeFile(PathOf(name).c_str(), bytes.data(), static_cast<long>(bytes.size()), how);
    if (err != EEXIST) return err;
    name = NextFreeLevelName(Pack.Folder.c_str());
  }
  return EEXIST;
}

void NewLevel(bool copy) {
  // Chosen before the question so that the question can show it. If another program takes the name
  // meanwhile, WriteNewLevel moves on to the next free one.
  std::string name = NextFreeLevelName(Pack.Folder.c_str());
  std::vector<uint8_t> bytes;
  uint32_t mode = 0666;
  if (copy) {
    if (Pack.Levels.empty()) return;
    const std::string& from = Pack.Levels[Pack.Chosen].Name;
    if (!Confirm("Copy " + from + " to " + name + "?")) return Pack.Note.clear();
    FileStamp stamp;
    // The copy is made from the raw bytes and not from a decoded grid, so a level with lint
    // findings is copied just as it stands.
    int err = ReadLevelFile(PathOf(from).c_str(), bytes);
    if (!err) err = StampOf(PathOf(from).c_str(), stamp);
    if (err) {
      Pack.Note = from + " cannot be read: " + ReasonText(err) + "; nothing copied";
      return;
    }
    mode = stamp.Mode;
  } else {
    if (!Confirm("New empty level " + name + "?")) return Pack.Note.clear();
    static MapGrid empty;
    std::memset(empty, CodeClear, sizeof empty);
    uint8_t text[MapFileMaxSize];
    int size = FormatMapGrid(empty, 0, 0, text);
    bytes.assign(text, text + size);
  }
  if (int err = WriteNewLevel(name, bytes, mode)) {
    Pack.Note = name + " cannot be written: " + ReasonText(err);
    return;
  }
  // Must come before Look: until then the chosen level is still the source of the copy, and Look
  // rebuilds the list.
  Pack.Note = name + (copy ? " is a copy of " + Pack.Levels[Pack.Chosen].Name : " is new");
  Look();
  if (int i = IndexOf(name); i >= 0) Pack.Chosen = i;
}

// The level open in the editor keeps its file while the view runs.
bool OpenInEditor(const std::string& name, const char* what) {
  // Sets the note itself when it refuses, so the callers just return.
  if (!Pack.MapOpen || name != Pack.Current) return false;
  Pack.Note = name + " is open in the editor: open another level to " + what + " it";
  return true;
}

void DeleteLevel() {
  if (Pack.Levels.empty()) return;
  // A copy and not a reference, because Look clears the list while the name is still in use.
  std::string name = Pack.Levels[Pack.Chosen].Name;
  if (OpenInEditor(name, "delete")) return;
  if (!Confirm("Delete " + name + " (to the trash)?")) return Pack.Note.clear();
  TrashedFile trashed;
  if (int err = MoveToTrash(PathOf(name).c_str(), trashed)) {
    Pack.Note =
        name + ": " + (err == ENOENT ? "no trash here" : ReasonText(err)) + "; nothing deleted";
    return;
  }
  // Only a move that succeeded is remembered, so the undo has a file to bring back for each entry
  // pushed here.
  Pack.Trashed.push_back(trashed);
  Pack.Note = name + " is in the trash: u takes it back";
  Look();
}

void UndoDelete() {
  if (Pack.Trashed.empty()) {
    Pack.Note = "no delete to take back";
    return;
  }
  const TrashedFile& last = Pack.Trashed.back();
  std::string name = BaseOf(last.Original);
  if (int err = RestoreFromTrash(last)) {
    // The entry stays on the stack after a failure, so u can try it again once the cause is gone.
    Pack.Note = name + " cannot come back: " +
                (err == EEXIST ? std::string("a file has its name now") : ReasonText(err));
    return;
  }
  Pack.Trashed.pop_back();
  Pack.Note = name + " is back";
  Look();
  if (int i = IndexOf(name); i >= 0) Pack.Chosen = i;
}

bool HasPackFile() {
  FileStamp stamp;
  return StampOf(PathOf(PackFileName).c_str(), stamp) == 0;
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const PackLevel& level : Pack.Levels) names.push_back(level.Name);
  return names;
}

void RenameLevel() {
  if (Pack.Levels.empty()) return;
  std::string from = Pack.Levels[Pack.Chosen].Name, to = from;
  if (OpenInEditor(from, "rename")) return;
  if (!AskName("Rename " + from + " to: ", to) || to.empty() || to == from)
    return Pack.Note.clear();
  // "cave" becomes "cave.txt". This comes before the comparison with the pack's file, so that the
  // name compared is the one the file would get.
  if (!to.ends_with(".txt")) to += ".txt";
  if (to == PackFileName) {
    Pack.Note = std::string(PackFileName) + " is the pack's order: nothing renamed";
    return;
  }
  if (int err = RenameWithoutReplacing(PathOf(from).c_str(), PathOf(to).c_str())) {
    Pack.Note = to + ": " +
                (err == EEXIST ? std::string("a file has that name") : ReasonText(err)) +
                "; nothing renamed";
    return;
  }
  Pack.Note = from + " is now " + to;
  // The order file names its levels, so the old name in it has to be replaced. The file is already
  // renamed by now: a failed write does not undo that but is added to the note.
  if (HasPackFile()) {  // the level keeps its place
    std::vector<std::string> names = Names();
    std::replace(names.begin(), names.end(), from, to);
    if (int err = WritePackOrder(Pack.Folder.c_str(), names))
      Pack.Note += std::string("; ") + PackFileName + " cannot be written: " + ReasonText(err);
  }
  // Look finds the chosen level again by its name, so the new name has to be in the list before it
  // runs.
  Pack.Levels[Pack.Chosen].Name = to;
  Look();
}

void MoveLevel(int step) {
  int to = Pack.Chosen + step;
  if (Pack.Levels.empty() || to < 0 || to >= static_cast<int>(Pack.Levels.size())) return;
  // The new order is written from a copy of the names first. When that fails, the list and the
  // choice are left as they were.
  std::vector<std::string> names = Names();
  std::swap(names[Pack.Chosen], names[to]);
  if (int err = WritePackOrder(Pack.Folder.c_str(), names)) {
    Pack.Note = std::string(PackFileName) + " cannot be written: " + ReasonText(err);
    return;
  }
  std::swap(Pack.Levels[Pack.Chosen], Pack.Levels[to]);
  Pack.Chosen = to;
  Pack.Note = Pack.Levels[to].Name + " is level " + std::to_string(to + 1);
  Look();
}

void Choose(int i) {
  int count = static_cast<int>(Pack.Levels.size());
  if (count > 0) Pack.Chosen = std::clamp(i, 0, count - 1);
}

// A page earlier or later, as PgUp and PgDn: the same place on that page,
// the last level on the last page; nothing beyond the last page.
void Page(int step) {
  int count = static_cast<int>(Pack.Levels.size());
  // Choose clamps the result, so going back from level 5 on the first page ends on level 0.
  if (step < 0) Choose(Pack.Chosen - PackPageSize);
  // Compares page numbers, so nothing happens on the last page. With 20 levels and level 10
  // chosen, 26 is asked for and clamped to 19.
  if (step > 0 && Pack.Chosen / PackPageSize < (count - 1) / PackPageSize)
    Choose(Pack.Chosen + PackPageSize);
}

void ShowPackTitle() {
  std::string title = std::string(ProgramTitle) + " - " + Pack.Folder + "/";
  if (Pack.MapOpen && MapEdited()) title += " (" + Pack.Current + " *)";
  ShowWindowTitle(title);
}

void EnterGraphics() {
  int16_t driver = VgaDriver, mode = VgaHiMode;
  InitGraph(driver, mode, "");
}

// The folder of the map's file and its name there.
void MapsFolder(std::string& folder, std::string& name) {
  std::string_view path = MapFileSystemName();
  if (path.empty()) {
    // An empty name stands for a map without a file: no level matches it in the view, and
    // StepLevel stops on it.
    folder = ".", name.clear();
    return;
  }
  char whole[SystemNameLimit + 1], dir[PATH_MAX];
  NameToPath(path, whole);
  DirectoryOf(whole, dir);
  folder = dir;
  name = BaseOf(whole);
}

// Must spell a path exactly as PathOf does, because PackViewFromEditor compares its result with a
// path that PathOf made.
std::string LevelPath(const std::string& folder, const std::string& name) {
  return folder == "." ? name : InFolder(folder, name);
}
}  // namespace

PackEnd RunPackView(const std::string& folder, std::string_view current, bool mapOpen,
                    std::string& opened) {
  if (Pack.Folder != folder) {
    Pack.Folder = folder;
    // The undo list belongs to one folder: without this, u would bring back a file into the folder
    // shown before.
    Pack.Trashed.clear();
    Pack.Chosen = 0;
  }
  Pack.Current = current;
  Pack.MapOpen = mapOpen;
  Pack.Note.clear();
  Pack.Pressed = -1;
  Look();
  if (int i = IndexOf(Pack.Current); i >= 0) Pack.Chosen = i;
  for (;;) {
    Draw();
    ShowPackTitle();
    InputEvent input = NextInput();
    Look();  // what another program changed shows at once
    int count = static_cast<int>(Pack.Levels.size());
    if (input.Kind != InputKind::Key) {
      int at = LevelAt(input.X, input.Y);
      if (input.Kind == InputKind::LeftPress) {
        Pack.Pressed = at;
        if (at >= 0) Choose(at);
      } else if (input.Kind == InputKind::WheelUp || input.Kind == InputKind::WheelDown) {
        Page(input.Kind == InputKind::WheelDown ? 1 : -1);
      } else if (input.Kind == InputKind::LeftRelease) {
        // A release opens a level only on the tile where the press was, so a press on one tile
        // released on another opens nothing. The test for at >= 0 is needed because a press and a
        // release both beside the tiles give -1 and would match.
        bool click = at >= 0 && at == Pack.Pressed;
        Pack.Pressed = -1;
        if (click) {
          opened = PathOf(Pack.Levels[at].Name);
          return PackEnd::Open;
        }
      }
      continue;
    }
    // Cleared for keys only: pointer input leaves the last note standing.
    Pack.Note.clear();
    int key = input.Code == 0 ? 256 + NextKeyCode() : input.Code;
    switch (key) {
      case 256 + ScanLeft:
        Choose(Pack.Chosen - 1);
        break;
      case 256 + ScanRight:
        Choose(Pack.Chosen + 1);
        break;
      case 256 + ScanUp:
        // In the top row the key does nothing; without the test, Choose would clamp and jump to
        // the first level. Down has the matching test for the end of the list.
        if (Pack.Chosen >= PackColumns) Choose(Pack.Chosen - PackColumns);
        break;
      case 256 + ScanDown:
        if (Pack.Chosen + PackColumns < count) Choose(Pack.Chosen + PackColumns);
        break;
      case 256 + ScanPageUp:
        Page(-1);
        break;
      case 256 + ScanPageDown:
        Page(1);
        break;
      case 256 + ScanHome:
        Choose(0);
        break;
      case 256 + ScanEnd:
        Choose(count - 1);
        break;
      case Enter:
        if (count > 0) {
          opened = PathOf(Pack.Levels[Pack.Chosen].Name);
          return PackEnd::Open;
        }
        break;
      case Escape:
        // Without a map in the editor there is nothing to go back to, so Esc is ignored.
        if (mapOpen) return PackEnd::Back;
        break;
      case 'q':
      case 'Q':
        return PackEnd::Quit;
      case 'n':
        NewLevel(false);
        break;
      case 'c':
        NewLevel(true);
        break;
      case 'r':
        RenameLevel();
        break;
      case 'd':
      case 256 + ScanDelete:
        DeleteLevel();
        break;
      case 'u':
        UndoDelete();
        break;
      case '<':
      case ',':
        MoveLevel(-1);
        break;
      case '>':
      case '.':
        MoveLevel(+1);
        break;
      default:
        break;
    }
  }
}

bool OpenLevel(const std::string& path) {
  if (MapEdited()) {
    std::string name = MapFileName.Length ? BaseOf(std::string(MapFileSystemName()).c_str()) : "";
    RestoreCrtMode();
    WriteText("Save " + name + " first? Y/N, Esc stays ");
    int answer = 0;
    while (answer == 0) {
      int key = ReadKey();
      if (key == 'y' || key == 'Y' || key == 'n' || key == 'N' || key == Escape) answer = key;
    }
    if (answer != Escape) WriteText(static_cast<char>(answer));
    WriteLine();
    if (answer == 'y' || answer == 'Y') WriteMapFile(MapInFileWaveDepth());
    // Comes before the test for Esc because both ways on end in DrawScreen, which needs the
    // graphics mode back.
    EnterGraphics();
    if (answer == Escape) {
      DrawScreen();
      return false;
    }
    KeepUnsavedEdits();  // after N: the load replaces them
  }
  NameMapFile(path, true);
  LoadMap();
  DrawScreen();
  // The steps kept belong to the map just replaced; undoing one would put its cells into the new
  // level.
  ClearUndo();
  return true;
}

bool PackViewFromEditor() {
  std::string folder, name, opened;
  MapsFolder(folder, name);
  PackEnd end = RunPackView(folder, name, true, opened);
  if (end == PackEnd::Quit) return true;
  // Choosing the level that is already open loads nothing, so its unsaved edits stay and no
  // question is asked.
  if (end == PackEnd::Open && opened != LevelPath(folder, name)) {
    // The result is not needed, since OpenLevel redraws the screen both when it opens the level
    // and when the user stays.
    OpenLevel(opened);
    return false;
  }
  DrawScreen();  // back to the map as it was
  return false;
}

void StepLevel(int step) {
  std::string folder, name;
  MapsFolder(folder, name);
  std::vector<LevelEntry> levels;
  if (name.empty() || PackLevels(folder.c_str(), levels) != 0) return;
  auto at = std::find_if(levels.begin(), levels.end(),
                         [&](const LevelEntry& level) { return level.Name == name; });
  if (at == levels.end()) return;
  // Signed, so that a step back from the first level gives -1 and is caught by the test below
  // instead of wrapping round.
  long i = (at - levels.begin()) + step;
  if (i < 0 || i >= static_cast<long>(levels.size())) return;
  OpenLevel(LevelPath(folder, levels[static_cast<std::size_t>(i)].Name));
}

void LookAtPack(const std::string& folder) {
  if (Pack.Folder != folder) Pack.Folder = folder, Pack.Chosen = 0;
  Look();
}

void DrawPackView(int chosen) {
  Choose(chosen);
  Draw();
}

const std::vector<PackLevel>& PackLevelsSeen() {
  return Pack.Levels;
}

long PackLevelChecks() {
  return Pack.Checks;
}

void ResetPackView() {
  // Drops the cache and the count of checks as well, so the next look reads and checks each level
  // afresh.
  Pack = {};
}
