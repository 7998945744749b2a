// The scratch folders and the child runs of the tests, on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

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
    // A link is left as it is: chmod would change what it leads to.
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
      if (!entry.is_symlink(ec)) chmod(entry.path().c_str(), 0700);
    std::filesystem::remove_all(folder, ec);
  }
}

ChildEnd RunProgramInChild() {
  return RunChild([] { ProgramMain(); });
}
