#pragma once
// ozkt::Form: printf-style formatting into a text object.

#include <string>

namespace ozkt {

// The formatted text, or "Error in ozkt::Form" when it does not fit in 8191
// characters.
std::string Form(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ozkt
