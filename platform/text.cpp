/*
 * Turns stored 8-bit text into UTF-8 for display and escapes control characters for terminals.
 * DisplayText keeps text that IsValidUtf8 accepts, and otherwise maps each byte through the
 * Windows-1252 table and AppendUtf8; EscapeControls then works on that UTF-8.
 */
#include "platform/text.h"

#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

// Windows-1252 code points for 0x80..0x9F; 0 where the code page has a hole
// (those bytes are shown as the C1 control of the same number).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Encodes at most three bytes, enough for every value it gets: a byte below 0x100 or a table
// entry. Byte 0xB0 gives C2 B0.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below kMin[1], and fails as overlong; ED A0 80 decodes to 0xD800 and
    // fails as a surrogate.
    if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += extra + 1;
  }
  return true;
}

std::string DisplayText(std::string_view bytes) {
  // The choice is made for the whole text: one invalid byte sends every byte through the mapping.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80] != 0) {
      AppendUtf8(out, kCp1252High[c - 0x80]);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string EscapeControls(std::string_view utf8, bool keepLineBreaks) {
  constexpr unsigned char kDelete = 0x7F;
  constexpr unsigned char kUtf8C1Lead = 0xC2;  // U+0080..U+009F are C2 80..C2 9F
  const auto escape = [](std::string& out, unsigned code) {
    char text[5];
    // Codes never exceed 0xFF, so "\xNN" plus its terminator fits the five bytes.
    std::snprintf(text, sizeof text, "\\x%02X", code);
    out += text;
  };
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // A CR LF line break (as in the program's own two-line questions) is a
    // line break on a terminal too.
    if (keepLineBreaks && c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    if ((c < 0x20 && !(keepLineBreaks && c == '\n')) || c == kDelete) {
      escape(out, c);
    } else if (c == kUtf8C1Lead && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // Escapes the second byte and skips past it, so C2 85 becomes "\x85".
      escape(out, static_cast<unsigned char>(utf8[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// keepLineBreaks stays false, so a '\n' is escaped too.
std::string OneLineText(std::string_view bytes) { return EscapeControls(DisplayText(bytes)); }

}  // namespace platform
