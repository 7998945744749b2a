// The headless twin for the browser tests: runs the editor in the current
// folder on a script of key codes and pointer events, writes the frame it
// presented last as 640 x 480 colour numbers, and says on standard output
// how the run ended, as lines a test reads.
//
//   vurn_web_twin FRAME-FILE [--pack] ENTRY...
//   --pack: started on the folder, as the page's pack view button starts it
//   ENTRY: a key code 0..255, "break", or "pointer:KIND:X:Y[:MODS]" (KIND
//   as InputKind counts: 1 left press ... 7 middle release, 8 and 9 the
//   wheel; MODS as Input.h)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/headless/Headless.h"
#include "editor/Editor.h"
#include "pc/System.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: vurn_web_twin FRAME-FILE ENTRY...\n", stderr);
    return 2;
  }
  ResetProgram();
  DesktopMode = true;  // as the page sets it: no standard streams anyone reads
  static bool pack = argc > 2 && std::strcmp(argv[2], "--pack") == 0;
  for (int i = pack ? 3 : 2; i < argc; ++i) {
    std::string entry = argv[i];
    int kind = 0, x = 0, y = 0, mods = 0;
    if (entry == "break") {
      HeadlessKeys({ScriptBreak});
    } else if (std::sscanf(entry.c_str(), "pointer:%d:%d:%d:%d", &kind, &x, &y, &mods) >= 3) {
      HeadlessPointer(static_cast<InputKind>(kind), x, y, static_cast<uint8_t>(mods));
    } else {
      HeadlessKeys({std::atoi(entry.c_str())});
    }
  }
  int code = HeadlessRun(+[] {
    if (pack)
      ProgramMain(".", MapStart::Pack);
    else
      ProgramMain("map.txt");
  });

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(HeadlessLastFrame, sizeof HeadlessLastFrame, 1, out) != 1 ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "vurn_web_twin: %s: cannot write the frame\n", argv[1]);
    return 1;
  }
  std::printf("exit %d\n", code);
  std::printf("title %s\n", HeadlessTitle.c_str());
  for (const HeadlessTone& t : HeadlessTones)
    std::printf("tone %d %ld %ld\n", t.Hertz, t.StartMs, t.LengthMs);
  // Standard output and error a line each, as the page shows them.
  auto lines = [](const char* word, std::string text) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) std::printf("%s %s\n", word, line.c_str());
      start = end + 1;
    }
  };
  lines("stdout", std::string(HeadlessStdout.begin(), HeadlessStdout.end()));
  lines("stderr", std::string(HeadlessStderr, HeadlessStderrLength));
  return 0;
}
