// The start-up banner: lines typed out centred, a short beep per character.
#pragma once
#include <string_view>

void TypeLine(std::string_view text);
void TypeTitle(std::string_view text);
