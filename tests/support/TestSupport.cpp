/*
 * Moves whole files in and out of strings byte for byte, builds map texts, and runs the program on
 * the headless twin within the test's own process.
 */
#include "support/TestSupport.h"

#include <fstream>
#include <sstream>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "pc/Surface.h"
#include "pc/TextScreen.h"

// A file that cannot be opened gives an empty string, just as an empty file does.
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
    // Pads a short row and cuts a long one: "S" becomes S and 63 fill characters, and a row not
    // given is all fill.
    row.resize(MapWidth, fill);
    text += row + "\r\n";
  }
  return text;
}

int RunProgram() {
  return HeadlessRun(+[] { ProgramMain(); });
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
