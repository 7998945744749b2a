#include "support/TestSupport.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "pc/Surface.h"
#include "pc/TextScreen.h"

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/vurn-test-XXXXXX";
  Path = mkdtemp(tmpl);
  Previous = std::filesystem::current_path();
  std::filesystem::current_path(Path);
  StatePath = Path + ".state";
  const char* state = std::getenv("XDG_STATE_HOME");
  HadState = state != nullptr;
  if (state) PreviousState = state;
  setenv("XDG_STATE_HOME", StatePath.c_str(), 1);
}

ScratchDir::~ScratchDir() {
  std::filesystem::current_path(Previous);
  if (HadState)
    setenv("XDG_STATE_HOME", PreviousState.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
  std::error_code ec;
  // Make everything removable again, read-only leftovers included.
  for (const std::string& folder : {Path, StatePath}) {
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
      chmod(entry.path().c_str(), 0700);
    std::filesystem::remove_all(folder, ec);
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string MapFileText(int minScore, int waveDepth, const std::vector<std::string>& rows,
                        char fill) {
  std::string text = std::to_string(minScore) + " " + std::to_string(waveDepth) + "\r\n";
  for (int y = 0; y < MapHeight; ++y) {
    std::string row = y < static_cast<int>(rows.size()) ? rows[y] : "";
    row.resize(MapWidth, fill);
    text += row + "\r\n";
  }
  return text;
}

int RunProgram() {
  return HeadlessRun(+[] { ProgramMain(); });
}

ChildEnd RunProgramInChild() {
  return RunChild([] { ProgramMain(); });
}

std::string ScreenRow(int row) {
  std::string text;
  for (const TextCell& cell : TextScreen[row - 1]) text += static_cast<char>(cell.Char);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void StartGraphics() {
  int16_t driver = 9, mode = 2;
  InitGraph(driver, mode, "");
}
