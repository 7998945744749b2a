// The scratch folders of the tests on Windows: below the system's folder
// for temporary files (the Wine prefix's own under Wine), their recovery
// copies in a state folder beside them (LOCALAPPDATA while it lasts).
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

namespace {
std::wstring Wide(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}
}  // namespace

ScratchDir::ScratchDir() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned n = GetCurrentProcessId() * 7919u + GetTickCount();; ++n) {
    std::filesystem::path folder = base / ("vurn-test-" + std::to_string(n));
    if (CreateDirectoryW(folder.wstring().c_str(), nullptr)) {
      std::u8string text = folder.u8string();
      Path.assign(text.begin(), text.end());
      break;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
  }
  std::u8string previous = std::filesystem::current_path().u8string();
  Previous.assign(previous.begin(), previous.end());
  std::filesystem::current_path(Wide(Path));
  StatePath = Path + ".state";
  const wchar_t* state = _wgetenv(L"LOCALAPPDATA");
  HadState = state != nullptr;
  if (state) {
    std::u8string text = std::filesystem::path(state).u8string();
    PreviousState.assign(text.begin(), text.end());
  }
  _wputenv_s(L"LOCALAPPDATA", Wide(StatePath).c_str());
}

ScratchDir::~ScratchDir() {
  std::filesystem::current_path(Wide(Previous));
  _wputenv_s(L"LOCALAPPDATA", HadState ? Wide(PreviousState).c_str() : L"");
  std::error_code ec;
  for (const std::string& folder : {Path, StatePath}) {
    // Read-only leftovers made removable first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(Wide(folder), ec))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(Wide(folder), ec);
  }
}
