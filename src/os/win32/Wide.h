// SPDX-License-Identifier: MIT
// Names are UTF-8 inside the program and UTF-16 at the system's calls.
// No allocation: safe in an end hook.
#pragma once
#include <cstddef>

// Room for any name the system takes (its long-path limit) and its NUL.
constexpr std::size_t WideNameRoom = 32768;

// A UTF-8 name as the system takes it: UTF-16, and for a name too long for
// the plain form, the whole path behind the \\?\ prefix. False when it is
// no UTF-8 or does not fit (errno set).
bool ToWideName(const char* utf8, wchar_t* out, std::size_t room = WideNameRoom);
// UTF-16 text as UTF-8, cut to fit; false when it did not fit.
bool ToUtf8(const wchar_t* wide, char* out, std::size_t room);

// The program's errno for a system error code (GetLastError).
int ErrnoOfSystemError(unsigned long code);
// errno set from GetLastError(); returns -1 for the caller's convenience.
int FailFromSystem();
