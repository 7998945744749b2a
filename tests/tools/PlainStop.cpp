// A program linked as the command-line tools are (the editor's code on the
// plain-process backend) that loads a map with the editor's LoadMap, so
// that the tests see how a stop ends such a process: its message, its cause
// on standard error, its exit code, and the end hooks run.
#include <unistd.h>

#include <cstdio>

#include "map/MapFile.h"
#include "map/MapModel.h"
#include "pc/System.h"
#include "runtime/Process.h"

namespace {
void SayEnd() {
  static const char Line[] = "end hooks ran\n";
  WriteStandardError(Line, sizeof Line - 1);
}
}  // namespace

int main(int argc, char** argv) {
  OpenPlatform({});
  AtProgramEnd(SayEnd);
  MapFileName.Assign(argc > 1 ? argv[1] : "");
  LoadMap();
  std::printf("loaded, minimal score %d\n", MinScore);
  return 0;
}
