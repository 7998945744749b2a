// SPDX-License-Identifier: MIT
// The editor's entry on this system. It is a program of the desktop (no
// console window of its own); started from a console it writes to that
// console, and started by a double click (no console, no arguments) it
// works in the level folder, as --desktop does.
#include <windows.h>

#include <cstdio>

#include "Entry.h"

namespace {
bool HasStandardOutput() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out != nullptr && out != INVALID_HANDLE_VALUE;
}
}  // namespace

extern "C" int wmain(int argc, wchar_t** argv) {
  bool console = HasStandardOutput();
  if (!console && AttachConsole(ATTACH_PARENT_PROCESS)) {
    console = true;
    std::FILE* ignored;
    ignored = _wfreopen(L"CONOUT$", L"wb", stdout);
    ignored = _wfreopen(L"CONOUT$", L"wb", stderr);
    ignored = _wfreopen(L"CONIN$", L"rb", stdin);
    (void)ignored;
  }
  return RunProgramMain(argc, argv, !console && argc == 1 ? "--desktop" : nullptr);
}
