/*
 * Holds one process-wide stream for the debugging lines, standard output at first; debug_printf
 * writes formatted text to whatever stream set_debug_output last gave it.
 */
#include "card/debug_output.h"

#include <cstdarg>

namespace card {

namespace {
std::FILE* g_debug_output = stdout;
}  // namespace

void set_debug_output(std::FILE* stream) { g_debug_output = stream; }

std::FILE* debug_output() { return g_debug_output; }

void debug_printf(const char* format, ...) {
  if (!g_debug_output) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(g_debug_output, format, args);
  va_end(args);
}

}  // namespace card
