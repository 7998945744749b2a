// The Windows programs under Wine, as a user runs them: in a folder of
// their own, output to files (Wine's own background processes keep any
// pipe they inherit open), in the build folder's own Wine prefix.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/ChildEnd.h"
#include "support/TestSupport.h"

namespace wine {

inline std::string Exe(const char* name) {
  return std::string(VURN_WINDOWS_DIR) + "/" + name;
}

// Runs a Windows program in `dir`; its output streams are read from the
// files they went to.
inline ChildEnd RunWindows(const std::string& dir, const std::string& program,
                           const std::vector<std::string>& args) {
  std::string out = dir + "/.stdout", err = dir + "/.stderr";
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  ChildEnd end = RunChild([&] {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    ExecProgram(VURN_WINE, all);
  });
  end.Stdout = ReadFileBytes(out);
  end.Stderr = ReadFileBytes(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return end;
}

}  // namespace wine
