// ReadLine on arbitrary key sequences, in its three uses (text, integer,
// dropped), with an optional Ctrl-Break among the keys. What it returns and
// how the run ends must match the plain line-editing model, and the cursor
// must stay on the screen.
//
// Input: byte 0 the use (mod 3), byte 1 the text limit, byte 2 the break
// (bit 7 set: Ctrl-Break once the first N keys are read, N its bits 0..6),
// then the key codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzModel.h"
#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "pc/Backend.h"
#include "pc/TextScreen.h"

namespace {
int Limit = 0;
char Text[256];
int TextLength = 0;
int16_t Integer = 0;

constexpr int Broken = 255;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  int use = data[0] % 3;
  Limit = data[1];
  bool withBreak = (data[2] & 0x80) != 0;
  std::size_t breakAt = data[2] & 0x7F;
  std::vector<int> keys(data + 3, data + size);
  if (withBreak && breakAt > keys.size()) withBreak = false;

  // A fresh run whose previous line is empty. Frames are composed only when
  // the keys run out (composing one costs more than the rest of a run).
  ResetProgram();
  HeadlessType("\r");
  FrameChanged = false;
  if (HeadlessRun([] { ReadLineDrop(); }) != 0) std::abort();
  FrameChanged = false;

  std::string script(keys.begin(), keys.end());
  if (withBreak) {
    HeadlessType(std::string_view(script).substr(0, breakAt));
    HeadlessKeys({ScriptIdle, ScriptBreak});  // pressed once the keys before are read
    HeadlessType(std::string_view(script).substr(breakAt));
    keys.resize(breakAt);  // the model sees the keys before the break only
  } else {
    HeadlessType(script);
  }
  int outOfKeys = withBreak ? Broken : HeadlessKeysRanOut;

  LineModel model;
  std::size_t next = 0;
  std::string line;
  int code;
  switch (use) {
    case 0: {
      code = HeadlessRun([] { TextLength = ReadLineText(Text, Limit); });
      if (!model.ReadLine(keys, next, line)) {
        if (code != outOfKeys) std::abort();
        break;
      }
      std::size_t expected = line.size() < static_cast<std::size_t>(Limit) ? line.size() : Limit;
      if (code != 0 || TextLength != static_cast<int>(expected) ||
          std::memcmp(Text, line.data(), expected) != 0)
        std::abort();
      break;
    }
    case 1: {
      code = HeadlessRun([] { Integer = ReadLineInteger(); });
      // Lines are read until the number rule finds more than blanks; lines
      // of blanks only are skipped whole, so each is looked at alone.
      std::string stream;
      NumberOutcome number;
      bool complete = false;
      while (model.ReadLine(keys, next, line)) {
        stream = line + "\r\n";
        number = ModelReadNumber(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
        if (!number.SkippedToEnd) {
          complete = true;
          break;
        }
      }
      if (!complete) {
        if (code != outOfKeys) std::abort();
      } else if (number.Valid) {
        if (code != 0 || Integer != number.Value) std::abort();
      } else if (code != 106) {
        std::abort();
      }
      break;
    }
    default:
      code = HeadlessRun([] { ReadLineDrop(); });
      if (code != (model.ReadLine(keys, next, line) ? 0 : outOfKeys)) std::abort();
      break;
  }
  if (TextCursorColumn < 1 || TextCursorColumn > TextColumns || TextCursorRow < 1 ||
      TextCursorRow > TextRows)
    std::abort();
  return 0;
}
