// Text put together in a buffer of the caller's without the formatted-output
// functions, since the copies are also named and written from signal handlers.
#pragma once
#include <cstddef>
#include <cstring>

#include "runtime/NameText.h"

struct KeepText {
  char* Out;
  std::size_t Limit;
  std::size_t Length = 0;
  bool Whole = true;  // false once something did not fit
  void Add(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (Length + 1 >= Limit) {
        Whole = false;
        break;
      }
      Out[Length++] = s[i];
    }
    Out[Length] = '\0';
  }
  void Add(const char* s) { Add(s, std::strlen(s)); }
  // A name as a notice shows it (runtime/NameText.h).
  void AddName(const char* name) {
    if (Limit == 0) return;
    Length = AppendShownName(Out, Limit, Length, name);
    if (name[0] && Length + 1 >= Limit) Whole = false;
  }
  void Number(unsigned long long value) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (n > 0) Add(&digits[--n], 1);
  }
};
