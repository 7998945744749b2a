// Readable names and printouts for tables of test cases. Header-only, so that
// test programs below the map layer (the window's key translation) use it too.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// A test case's name for gtest: its description with every other character
// than letters and digits turned into '_'.
inline std::string TestCaseName(std::string_view description) {
  std::string name;
  for (char ch : description) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    name += alnum ? ch : '_';
  }
  return name;
}

// Bytes as a quoted text for failure output: printable ASCII as it stands,
// every other byte (line ends, 26, high bytes) as \xNN.
inline std::string QuotedBytes(std::string_view bytes) {
  std::string text = "\"";
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      text += ch;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text + "\"";
}
