// SPDX-License-Identifier: MIT
#include "../posix/FileReading.cpp"
