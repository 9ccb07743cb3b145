#pragma once
// The engine's debugging lines (the dump of the first FAT sector after a
// mount): on standard output unless a front end turns them off. The GUI keeps
// them; the command-line program shows them only with --verbose, so that its
// standard output carries the status lines alone.

#include <cstdio>

namespace card {

// nullptr turns the lines off.
void set_debug_output(std::FILE* stream);
std::FILE* debug_output();
void debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace card
