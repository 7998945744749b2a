// SPDX-License-Identifier: MIT
// Names as long as on the program's other systems: UTF-8 takes up to three
// bytes for a character that UTF-16 holds in one, and the system takes
// names of up to 32,767 of those behind \\?\. Included before every source
// of the Windows build, so that PATH_MAX means this wherever it is used.
#pragma once
#include <limits.h>

#undef PATH_MAX
#define PATH_MAX 4096
