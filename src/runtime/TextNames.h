// File names on a line of text.
#pragma once
#include <string>
#include <string_view>

// A file name as a line of text shows it: control bytes (a newline among
// them) as \xNN, every other byte as it is.
std::string NameForText(std::string_view name);
