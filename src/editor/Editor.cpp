#include "editor/Editor.h"

#include <climits>

#include "editor/MapView.h"
#include "editor/PackView.h"
#include "editor/PointerPaint.h"
#include "editor/Tools.h"
#include "editor/Undo.h"
#include "keep/Keeping.h"
#include "map/MapFile.h"
#include "map/MapModel.h"
#include "os/FileSaving.h"
#include "os/FileState.h"
#include "pc/Backend.h"
#include "pc/Input.h"
#include "pc/Surface.h"
#include "pc/System.h"
#include "pc/TextScreen.h"
#include "runtime/BoundedText.h"
#include "runtime/Process.h"
#include "runtime/RunError.h"
#include "textmode/Banner.h"
#include "textmode/Dialogs.h"

const char CreditLine[] = "Built by the VURN crew.";
static_assert(sizeof CreditLine - 1 == 23, "the credit line is 23 characters");

namespace {
struct LoopState {
  // The corner that the tools' keys draw to the cursor from; -1 until marked.
  int16_t MarkX = -1, MarkY = -1;
  bool Editing = false;  // the key loop runs: the title shows the cursor's cell
};
LoopState Loop;
}  // namespace

void ShowMapTitle() {
  static constexpr std::string_view Head = ProgramTitle, Dash = " - ";
  static constexpr std::string_view NoName = "(standard input/output)";
  char buffer[Head.size() + 2 * Dash.size() + PATH_MAX + 2 + 5 + 1];
  BoundedText title{buffer, sizeof buffer};
  title.Add(Head);
  title.Add(Dash);
  title.Add(MapFileName.Length ? MapFileSystemName() : NoName);
  if (MapEdited()) title.Add(" *");
  if (Loop.Editing) {  // the cursor's cell as x,y from 0
    title.Add(Dash);
    title.Number(static_cast<unsigned>(CursorX));
    title.Add(',');
    title.Number(static_cast<unsigned>(CursorY));
  }
  ShowWindowTitle(title.View());
}

namespace {

// A tool's key: the cells between the mark and the cursor (or at the cursor)
// as one stroke, the box left on the cursor.
void KeyShape(Shape shape) {
  bool fromMark = shape != Shape::Fill && shape != Shape::Stamp;
  if (fromMark && Loop.MarkX < 0) return;
  if (shape == Shape::Stamp && Stamp.Width == 0) return;
  PlanShape(shape, Loop.MarkX, Loop.MarkY, CursorX, CursorY, BrushCodes[Brush]);
  ApplyPlan(CursorX, CursorY);
}

void TakeToolCode(uint8_t code) {
  switch (code) {
    case MarkCode:
      Loop.MarkX = CursorX, Loop.MarkY = CursorY;
      break;
    case LineCode:
      KeyShape(Shape::Line);
      break;
    case RectangleCode:
      KeyShape(Shape::Rectangle);
      break;
    case FilledRectangleCode:
      KeyShape(Shape::FilledRectangle);
      break;
    case FillCode:
      KeyShape(Shape::Fill);
      break;
    case PlaceCode:
      KeyShape(Shape::Stamp);
      break;
    case CopyCode:
    case CutCode:
      if (Loop.MarkX >= 0) CopyToStamp(Loop.MarkX, Loop.MarkY, CursorX, CursorY, code == CutCode);
      break;
    case FlipLeftRightCode:
      FlipStamp(true, false);
      break;
    case FlipTopBottomCode:
      FlipStamp(false, true);
      break;
    case HalfTurnCode:
      FlipStamp(true, true);
      break;
    case MirrorCode:
      CycleMirror();
      break;
    default:
      break;
  }
}

// One key code through the key table.
void TakeKeyCode(uint8_t code, bool& QuitRequested, bool& ContinuousPaint) {
  switch (code) {
    case 'q':
    case 'Q':
      QuitRequested = true;
      break;
    case 'o':
    case 'O':
      OpenDialog();
      DrawScreen();
      ClearUndo();
      break;
    case ScanLeft:
      MoveCursor(CursorX - 1, CursorY);
      break;
    case ScanRight:
      MoveCursor(CursorX + 1, CursorY);
      break;
    case ScanUp:
      MoveCursor(CursorX, CursorY - 1);
      break;
    case ScanDown:
      MoveCursor(CursorX, CursorY + 1);
      break;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      Brush = static_cast<int16_t>(code - '1');
      break;
    case 'a':
      Brush = BrushKey;
      break;
    case 'b':
      Brush = BrushDoor;
      break;
    case ' ':
      PaintMirrored(CursorX, CursorY, Brush);
      break;
    case 'z':
      ContinuousPaint = true;
      break;
    case 'x':
      ContinuousPaint = false;
      break;
    case 's':
      SaveDialog();
      DrawScreen();
      break;
    case 'r':
      KeepUnsavedEdits();  // the load replaces them
      LoadMap();
      DrawScreen();
      ClearUndo();
      break;
    case PackViewCode:
      EndDrag();
      EndStroke();
      if (PackViewFromEditor()) QuitRequested = true;
      break;
    case PreviousLevelCode:
    case NextLevelCode:
      EndDrag();
      EndStroke();
      StepLevel(code == NextLevelCode ? 1 : -1);
      break;
    case UndoCode:
    case RedoCode:
      // The stroke going on ends first, as "x" would end continuous
      // painting, so that the loop's paint does not paint over the undo.
      ContinuousPaint = false;
      EndDrag();
      if (code == UndoCode)
        UndoStep();
      else
        RedoStep();
      break;
    case MarkCode:
    case LineCode:
    case RectangleCode:
    case FilledRectangleCode:
    case FillCode:
    case PlaceCode:
    case CopyCode:
    case CutCode:
    case FlipLeftRightCode:
    case FlipTopBottomCode:
    case HalfTurnCode:
    case MirrorCode:
      // As undo: the stroke going on ends first.
      ContinuousPaint = false;
      EndDrag();
      EndStroke();
      TakeToolCode(code);
      break;
    default:
      break;
  }
}
}  // namespace

void EditLoop() {
  CursorX = LoopStartColumn;
  CursorY = LoopStartRow;
  Brush = BrushClear;
  bool QuitRequested = false;
  bool ContinuousPaint = false;
  ClearUndo();
  EndDrag();
  Loop = {};
  Loop.Editing = true;
  ShowMapTitle();
  do {
    // NextInput waits for the key (or pointer event) itself; nothing happens
    // between codes, so this is the same as polling KeyAvailable first.
    InputEvent input = NextInput();
    // The wheel pages the pack view only; here it is no input at all.
    if (input.Kind == InputKind::WheelUp || input.Kind == InputKind::WheelDown) continue;
    if (input.Kind == InputKind::Key) {
      // A key takes a shape's preview away first; Esc does only that.
      if (Previewing()) EndDrag();
      TakeKeyCode(input.Code, QuitRequested, ContinuousPaint);
      if (ContinuousPaint) PaintMirrored(CursorX, CursorY, Brush);
    } else {
      TakePointer(input, ContinuousPaint);  // no key code: no paint of the loop
    }
    if (!ContinuousPaint && !Dragging()) EndStroke();
    ShowMapTitle();
  } while (!QuitRequested);
}

// Each module's reset puts all of its state back as at start; the layers
// from the lowest up.
void ResetProgram() {
  // runtime
  ResetEndHooks();
  ResetEndLines();
  ResetStopCause();
  IoError = 0;
  // pc
  ResetKeyboard();
  ResetTextScreen();
  ResetSurface();
  DesktopMode = false;
  // os
  ResetFiles();
  // the backend
  BackendReset();
  // map
  ResetMapModel();
  // keep
  ResetKeeping();
  // editor
  ResetUndo();
  ResetPointer();
  ResetTools();
  ResetPackView();
  Loop = {};
}

void ProgramMain(std::string_view mapFile, MapStart start) {
  KeepUnsavedEditsAtEnd();
  KeepRecoveryCopies();
  // Started from the desktop, the rescues of ended runs are said on the
  // screen too, until a key.
  if (RecoveryNotes()[0]) ShowStopOnScreen("", RecoveryNotes());
  // The title names the file from the first frame on; the design names it
  // at step 4, which no one sees before the banner's frames.
  NameMapFile(mapFile, true);
  // Where no one reads the manual first, the title says what the banner
  // waits for.
  if (DesktopMode)
    ShowWindowTitle(PressEnterTitle);
  else
    ShowMapTitle();
  ClearScreen();
  TypeTitle(ProgramTitle);
  TypeLine(CreditLine);
  ReadLineDrop();
  ShowMapTitle();
  int16_t driver = VgaDriver, mode = VgaHiMode;
  if (start == MapStart::Pack) {
    // The folder's levels first; the editor starts on the one opened.
    InitGraph(driver, mode, "");
    std::string opened;
    if (RunPackView(std::string(mapFile), "", false, opened) == PackEnd::Quit) {
      CloseGraph();
      EndProgram(0);
    }
    NameMapFile(opened, true);
    LoadMap();
    ShowMapTitle();
    DrawScreen();
    EditLoop();
    CloseGraph();
    EndProgram(0);
  }
  if (start == MapStart::NewMap) {
    // The folder a new map's file goes in is looked at now, where a load
    // would fail, and not first at the save: no work is done that the save
    // could not keep.
    FileCheckSaveFolder(MapFileSystemName());
    CheckIo(StopSite::NewMapFolder);
    StartNewMap();
  } else {
    LoadMap();
  }
  ShowMapTitle();
  InitGraph(driver, mode, "");
  DrawScreen();
  EditLoop();
  CloseGraph();
  EndProgram(0);
}
