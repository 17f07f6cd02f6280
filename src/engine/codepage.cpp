/*
 * Converts text between Windows-1252 bytes and UTF-8, and changes the case of single Windows-1252
 * bytes. Bytes below 0x80 and bytes 0xA0..0xFF equal their code points. Only 0x80..0x9F go through
 * kHigh, in both directions. utf8ToCp1252 decodes one UTF-8 sequence at a time and maps its code
 * point back through fromUnicode.
 */
#include "engine/codepage.h"

#include <array>

namespace vantrel::engine {
namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F (0 = unassigned).
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t toUnicode(unsigned char c) {
  // Outside 0x80..0x9F the byte is its own code point; for example, 0xE9 gives U+00E9.
  if (c >= 0x80 && c < 0xA0) {
    char32_t u = kHigh[c - 0x80];
    return u ? u : c;  // unassigned bytes map to the C1 control of the same value
  }
  return c;
}

// Emits 1 to 4 bytes. For U+00E9 (below 0x800), the first byte is 0xC0 | (0xE9 >> 6) = 0xC3 and
// the second is 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Reverses toUnicode: it tries the identity ranges first, then searches kHigh, then returns C1
// controls unchanged, which mirrors toUnicode for unassigned bytes. Anything else becomes '?'.
unsigned char fromUnicode(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == u) return static_cast<unsigned char>(0x80 + i);
  if (u >= 0x80 && u < 0xA0) return static_cast<unsigned char>(u);
  return '?';
}

}  // namespace

std::string cp1252ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      appendUtf8(out, toUnicode(c));
  }
  return out;
}

std::string utf8ToCp1252(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. A lone
    // continuation byte, or a byte from 0xF8 up, gives 0.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    char32_t u = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // A sequence cut off by the end of the input also falls back to byte-by-byte copying.
    bool ok = len > 0 && i + len <= in.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      u = (u << 6) | (cc & 0x3F);
    }
    if (!ok) {  // not UTF-8: keep the byte as Windows-1252
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    out += static_cast<char>(fromUnicode(u));
    i += static_cast<size_t>(len);
  }
  return out;
}

unsigned char cp1252Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // Lower-case Latin-1 letters are 32 above their capitals. 0xF7 and its partner 0xD7 are signs,
  // not letters, and are left alone.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 32);
  if (c == 0x9A) return 0x8A;  // š
  if (c == 0x9C) return 0x8C;  // œ
  if (c == 0x9E) return 0x8E;  // ž
  if (c == 0xFF) return 0x9F;  // ÿ
  return c;
}

unsigned char cp1252Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A) return 0x9A;
  if (c == 0x8C) return 0x9C;
  if (c == 0x8E) return 0x9E;
  if (c == 0x9F) return 0xFF;
  return c;
}

void cp1252UpperInPlace(std::string& s) {
  for (char& c : s) c = static_cast<char>(cp1252Upper(static_cast<unsigned char>(c)));
}

}  // namespace vantrel::engine
