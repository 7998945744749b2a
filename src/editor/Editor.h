// The program's entry and the key loop.
#pragma once

// Banner, wait for Enter, first load, graphics, the key loop, exit code 0.
[[noreturn]] void ProgramMain();
void EditLoop();

extern const char CreditLine[];  // the banner's second line, 23 characters
