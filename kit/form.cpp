/*
 * Formats with vsnprintf into a 128-byte buffer, then into buffers of 512 up to 8192 bytes, each
 * try on its own copy of the arguments. The first buffer that holds the output with its terminator
 * is returned; a failure, or output longer than 8191 characters, gives the fixed error text.
 */
#include "kit/form.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace ozkt {
namespace {

constexpr std::size_t kFirstBuffer = 128;
constexpr std::size_t kLargerBuffers[] = {512, 1024, 2048, 4096, 8192};
constexpr const char* kFormError = "Error in ozkt::Form";

// Formats into a buffer of the given size; true when the whole result fits.
bool TryFormat(std::vector<char>& buffer, std::size_t size, const char* format, va_list args) {
  buffer.assign(size, '\0');
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(buffer.data(), size, format, copy);
  va_end(copy);
  return n >= 0 && static_cast<std::size_t>(n) <= size - 1;
}

}  // namespace

std::string Form(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vector<char> buffer;
  bool held = TryFormat(buffer, kFirstBuffer, format, args);
  for (std::size_t i = 0; !held && i < std::size(kLargerBuffers); ++i) {
    held = TryFormat(buffer, kLargerBuffers[i], format, args);
  }
  va_end(args);
  return held ? std::string(buffer.data()) : std::string(kFormError);
}

}  // namespace ozkt
