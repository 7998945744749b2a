// Shared helpers of the tests: scratch folders, map files, child processes.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Editor.h"  // ResetProgram, where every test starts
#include "map/MapModel.h"
#include "support/CaseName.h"
#include "support/ChildEnd.h"

// Built with AddressSanitizer, which takes some faults and address-space
// limits for its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// A fresh folder that the test runs in (the current directory) and that is
// removed afterwards. Its programs keep their recovery copies in a state
// folder of its own beside it (XDG_STATE_HOME while it lasts, StatePath), so
// that no test sees another's copies, nor the user's.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  std::string Path;
  std::string Previous;
  std::string StatePath;  // XDG_STATE_HOME; the copies are in StatePath + "/vurnmap"
  std::string PreviousState;
  bool HadState = false;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A map file as the editor writes it: the first line, then 40 rows of 64.
std::string MapFileText(int minScore, int waveDepth, const std::vector<std::string>& rows,
                        char fill = ' ');

// Runs ProgramMain on the headless twin with the keys queued so far; returns
// its exit code.
int RunProgram();

// The whole program in a child process on the headless twin.
ChildEnd RunProgramInChild();

// Graphics mode as the program enters it: the VGA driver (9) in its
// 640 x 480, 16-colour mode (2).
void StartGraphics();

// The text of a row of the text screen (1..25), trailing blanks removed.
std::string ScreenRow(int row);
