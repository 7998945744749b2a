#include "support/TestSupport.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/Editor.h"
#include "platform/Surface.h"
#include "platform/TextScreen.h"
#include "platform/headless/Headless.h"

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

ChildResult RunInChild(const std::function<void()>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[1]);
    HeadlessEchoStdout = true;
    try {
      body();
      _exit(0);
    } catch (const HeadlessExit& e) {
      _exit(e.Code & 0xFF);
    }
  }
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

int RunProgram() {
  return HeadlessRun(+[] { ProgramMain(); });
}

ChildResult RunProgramInChild() {
  return RunInChild([] { ProgramMain(); });
}

std::string ScreenRow(int row) {
  std::string text;
  for (const TextCell& cell : TextScreen[row - 1]) text += static_cast<char>(cell.Char);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ResetProgram() {
  HeadlessReset();
  ResetMapModel();
}

void StartGraphics() {
  int16_t driver = 9, mode = 2;
  InitGraph(driver, mode, "");
}
