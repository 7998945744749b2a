// A name as a line of text shows it: each control byte (a newline among
// them) as \xNN, every other byte as it is, so that no name breaks a line
// of a notice, on standard error or on the screen.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Appends the shown name to `out` (of `limit` bytes) from `length` on, as
// much as fits with its ending NUL; returns the new length. Safe in a
// signal handler.
std::size_t AppendShownName(char* out, std::size_t limit, std::size_t length,
                            std::string_view name);

// The shown name as a string, for the tools and the lint's findings.
std::string NameForText(std::string_view name);
