// The window's pointer: positions mapped onto the frame through the
// picture's whole-number scale and centring, and which mouse events count.
#include <gtest/gtest.h>

#include <vector>

#include "backends/sdl/SdlPlace.h"
#include "backends/sdl/SdlPointer.h"

namespace {

// One pointer position, the window it was read in, and the frame pixel it should land on. Window
// size and drawable size are separate because they differ on high density displays.
struct MapCase {
  const char* Name;
  int X, Y;            // in window coordinates
  int WinW, WinH;      // the window's size in its coordinates
  int DrawW, DrawH;    // its drawable in pixels
  int FrameX, FrameY;  // expected
};

// The position is first scaled to drawable pixels, then the picture's left or top is taken off,
// then the scale is divided out, rounding down. With 1600 x 960 the scale is 2 and the left band
// (1600 - 1280) / 2 = 160 wide, so x 159 gives -1 / 2, rounded down to -1; rounding towards zero
// would put it on the frame's first column. On the 800-point window x 10 is pixel 20, and (20 -
// 160) / 2 = -70. Results outside the frame are kept, but held to the 16-bit range, as the last
// row shows.
const MapCase MapCases[] = {
    {"unscaled top left", 0, 0, 640, 480, 640, 480, 0, 0},
    {"unscaled bottom right", 639, 479, 640, 480, 640, 480, 639, 479},
    {"twice the size", 1279, 959, 1280, 960, 1280, 960, 639, 479},
    {"twice the size, a pixel's second half", 21, 41, 1280, 960, 1280, 960, 10, 20},
    {"wider window: bands left and right", 160, 0, 1600, 960, 1600, 960, 0, 0},
    {"wider window: left band", 159, 100, 1600, 960, 1600, 960, -1, 50},
    {"wider window: right band", 1440, 100, 1600, 960, 1600, 960, 640, 50},
    {"scale stays whole: 1000 x 800 is scale 1", 180, 160, 1000, 800, 1000, 800, 0, 0},
    {"scale by the narrower side", 700, 1000, 1400, 2000, 1400, 2000, 320, 240},
    {"window smaller than the frame", 0, 0, 600, 400, 600, 400, 20, 40},
    {"high density: points are half pixels", 320, 240, 640, 480, 1280, 960, 320, 240},
    {"high density: band", 10, 10, 800, 480, 1600, 960, -70, 10},
    {"outside the window while dragging", -25, -3, 1280, 960, 1280, 960, -13, -2},
    {"far outside", 100000, -100000, 640, 480, 640, 480, 32767, -32768},
};

TEST(WindowToFrameTest, MapsThroughScaleAndCentring) {
  for (const MapCase& c : MapCases) {
    // Positions outside the frame come back as they are, so the caller has to check the range
    // before using one as a pixel index.
    FramePoint p = WindowToFrame(c.X, c.Y, c.WinW, c.WinH, c.DrawW, c.DrawH);
    EXPECT_EQ(p.X, c.FrameX) << c.Name;
    EXPECT_EQ(p.Y, c.FrameY) << c.Name;
  }
}

// The one rule that the presenter (both ways) and the pointer place the
// picture by.
struct PlaceCase {
  const char* Name;
  int W, H;
  // In the order Scale, Left, Top. Left and Top turn negative when the picture is larger than the
  // space.
  PicturePlace Want;
};

// The scale is the smaller of W / 640 and H / 480 in whole numbers, and what is left over is
// halved: 1920 x 1000 allows 3 across but 2 down, so the scale is 2, Left (1920 - 1280) / 2 = 320
// and Top (1000 - 960) / 2 = 20. It never drops below 1, so an empty window still gives (0 - 640)
// / 2 = -320 and does not lead to a division by zero in the pointer mapping.
const PlaceCase PlaceCases[] = {
    {"the frame's own size", 640, 480, {1, 0, 0}},
    {"a 1024 x 768 desktop", 1024, 768, {1, 192, 144}},
    {"twice with bands above and below", 1280, 1010, {2, 0, 25}},
    {"by the narrower side", 1920, 1000, {2, 320, 20}},
    {"smaller than the frame: scale 1, cut", 600, 400, {1, -20, -40}},
    {"nothing", 0, 0, {1, -320, -240}},
};

TEST(PlacePictureTest, LargestWholeScaleCentred) {
  for (const PlaceCase& c : PlaceCases) {
    PicturePlace got = PlacePicture(c.W, c.H);
    EXPECT_EQ(got.Scale, c.Want.Scale) << c.Name;
    EXPECT_EQ(got.Left, c.Want.Left) << c.Name;
    EXPECT_EQ(got.Top, c.Want.Top) << c.Name;
  }
}

// Everything but the type and the button is zero, so the expected kinds rest on these two fields.
SDL_Event Button(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  return e;
}

// The state is the mask of buttons held during the move, not the button that changed.
SDL_Event Motion(Uint32 state) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = state;
  return e;
}

// Must differ from the InputKind values, which the rows cast to int and list beside it.
constexpr int None = -1;

struct EventCase {
  const char* Name;
  // The order matters: what an event gives depends on the presses and releases before it in the
  // same row.
  std::vector<SDL_Event> Events;
  std::vector<int> Kinds;  // InputKind of each event, None when it gives nothing
};

// A drag needs a press that was seen. In the last row the move without buttons already gives the
// release, so the later move with the left button down and the real release both give nothing.
// With both buttons held the left one takes the moves, and the middle drag goes on once the left
// is released. The right button has a press but no drag or release.
const EventCase EventCases[] = {
    {"a plain move gives nothing", {Motion(0)}, {None}},
    {"left press drag release",
     {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Motion(SDL_BUTTON_LMASK),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), Motion(0)},
     {int(InputKind::LeftPress), int(InputKind::LeftMove), int(InputKind::LeftRelease), None}},
    {"right press only",
     {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), Motion(SDL_BUTTON_RMASK),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)},
     {int(InputKind::RightPress), None, None}},
    {"middle press drag release",
     {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), Motion(SDL_BUTTON_MMASK),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), Motion(0)},
     {int(InputKind::MiddlePress), int(InputKind::MiddleMove), int(InputKind::MiddleRelease),
      None}},
    {"a move showing the middle button up ends its drag",
     {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), Motion(0),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE)},
     {int(InputKind::MiddlePress), int(InputKind::MiddleRelease), None}},
    {"a move with both buttons held is the left one's",
     {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
      Motion(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT),
      Motion(SDL_BUTTON_MMASK)},
     {int(InputKind::MiddlePress), int(InputKind::LeftPress), int(InputKind::LeftMove),
      int(InputKind::LeftRelease), int(InputKind::MiddleMove)}},
    {"the side buttons give nothing",
     {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE)},
     {None, None, None}},
    {"a release without its press gives nothing",
     {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
     {None}},
    {"a move showing the button up ends the drag",
     {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Motion(0), Motion(SDL_BUTTON_LMASK),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
     {int(InputKind::LeftPress), int(InputKind::LeftRelease), None, None}},
};

TEST(PointerInputTest, OnlyTheEventsThatPaintOrPickCount) {
  for (const EventCase& c : EventCases) {
    // Fresh for each row but kept across its events: PointerInputOf updates both flags, and they
    // are its memory of which drag is under way.
    bool held = false, middleHeld = false;
    std::vector<int> got;
    for (const SDL_Event& e : c.Events) {
      InputKind kind;
      // The kind is read only after a true result; otherwise it may still be unset.
      got.push_back(PointerInputOf(e, held, middleHeld, kind) ? int(kind) : None);
    }
    EXPECT_EQ(got, c.Kinds) << c.Name;
  }
}

TEST(PointerInputTest, ModifiersAndDoubleClicksGoWithTheEvent) {
  struct ModCase {
    uint16_t KeyMod;
    int Clicks;
    uint8_t Mods;
  };
  // Left and right keys map to the same flag. Two clicks or more set PointerDouble, so a third
  // quick click counts as double too, while 0 and 1 do not.
  const ModCase cases[] = {
      {KMOD_NONE, 1, 0},
      {KMOD_LSHIFT, 1, PointerShift},
      {KMOD_RSHIFT, 0, PointerShift},
      {KMOD_LCTRL | KMOD_RSHIFT, 1, PointerCtrl | PointerShift},
      {KMOD_RALT, 1, PointerAlt},
      {KMOD_NUM | KMOD_CAPS | KMOD_GUI, 1, 0},  // locks and the logo key are no modifiers here
      {KMOD_NONE, 2, PointerDouble},
      {KMOD_LALT, 3, PointerAlt | PointerDouble},
  };
  for (const ModCase& c : cases)
    EXPECT_EQ(PointerModsOf(c.KeyMod, c.Clicks), c.Mods) << c.KeyMod << " " << c.Clicks;
}

}  // namespace
