// Writing to a descriptor of the process's (standard output, standard
// error, or one of the backend's): safe in a signal handler.
#pragma once
#include <cstddef>

// Writes all `size` bytes, again after an interruption; false when the
// system refuses or takes nothing, with what was written before staying.
bool WriteAllBytes(int descriptor, const char* bytes, std::size_t size);
