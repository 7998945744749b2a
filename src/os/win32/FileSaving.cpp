// SPDX-License-Identifier: MIT
#include "../posix/FileSaving.cpp"
