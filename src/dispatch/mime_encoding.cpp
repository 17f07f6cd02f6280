/*
 * Encodes mail content as ASCII: Base64 for attachments, quoted-printable for text bodies and
 * Q-encoded words for header values, plus UTF-8 and ASCII checks. The body and header encoders
 * share hexEscape for their =XX escapes. encodedWords and isValidUtf8 both use utf8Length to step
 * over whole characters, so a folded header word never splits a multi-byte character. Each
 * function builds a fresh string from its input alone.
 */
#include "dispatch/mime_encoding.h"

#include <algorithm>
#include <cstdint>

namespace vantrel::dispatch {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kBase64LineLength = 76;
constexpr size_t kQuotedLineLength = 76;
// "=?UTF-8?Q?" + text + "?=" must stay within 75 characters, and a line
// holding encoded words within 76.
constexpr std::string_view kWordStart = "=?UTF-8?Q?";
constexpr std::string_view kWordEnd = "?=";
constexpr size_t kWordLength = 75;
constexpr size_t kWordLineLength = 76;
constexpr size_t kWordOverhead = kWordStart.size() + kWordEnd.size();
// Room for the longest encoded character (4 bytes as =XX each).
constexpr size_t kMinWordText = 12;

// Uppercase high nibble, then low nibble: byte 0xC3 gives "=C3".
std::string hexEscape(unsigned char c) { return {'=', kHex[c >> 4], kHex[c & 0x0F]}; }

// Bytes a UTF-8 character takes, from its first byte (1 for a stray byte).
size_t utf8Length(unsigned char lead) {
  // Continuation bytes 0x80–0xBF fall through to 1, so every caller advances at least one byte.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Letters, digits and the few marks that encoded words may carry as they
// are anywhere in a header, including display names.
bool isWordSafe(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '*' ||
         c == '+' || c == '-' || c == '/';
}

std::string wordEncoded(std::string_view character) {
  std::string out;
  for (unsigned char c : character) {
    // Q encoding writes a space as '_', one column instead of the three of "=20".
    if (c == ' ') {
      out += '_';
    } else if (isWordSafe(c)) {
      out += static_cast<char>(c);
    } else {
      out += hexEscape(c);
    }
  }
  return out;
}

void appendQuotedLine(std::string& out, std::string_view line) {
  size_t column = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    bool last = i + 1 == line.size();
    // A space or tab is literal only when more bytes follow on the line, because trailing
    // whitespace may be stripped in transit; at the end it becomes =20 or =09.
    bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
    std::string token = literal ? std::string(1, static_cast<char>(c)) : hexEscape(c);
    // A soft break takes one column ("="), so only the line's last token may reach the limit.
    size_t limit = last ? kQuotedLineLength : kQuotedLineLength - 1;
    // Example: at column 74, the token "=C3" would reach 77, which is over 75, so a soft break
    // comes first and the token starts the next line.
    if (column + token.size() > limit) {
      out += "=\r\n";
      column = 0;
    }
    out += token;
    column += token.size();
  }
}

}  // namespace

std::string base64(std::string_view data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    uint32_t n = (static_cast<unsigned char>(data[i]) << 16) |
                 (static_cast<unsigned char>(data[i + 1]) << 8) | static_cast<unsigned char>(data[i + 2]);
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += kBase64Alphabet[(n >> 6) & 63];
    out += kBase64Alphabet[n & 63];
  }
  if (i < data.size()) {
    uint32_t n = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) n |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    // One leftover byte yields two characters plus "==", and two leftover bytes yield three
    // characters plus "=".
    out += i + 1 < data.size() ? kBase64Alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64Lines(std::string_view data) {
  std::string encoded = base64(data);
  std::string out;
  out.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2 + 2);
  // Example: 3000 bytes become 4000 characters, split into 52 full lines of 76 and one line of 48,
  // each ended by CRLF.
  for (size_t i = 0; i < encoded.size(); i += kBase64LineLength) {
    out.append(encoded, i, kBase64LineLength);
    out += "\r\n";
  }
  return out;
}

std::string quotedPrintable(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      appendQuotedLine(out, text.substr(start));
      break;
    }
    appendQuotedLine(out, text.substr(start, end - start));
    out += "\r\n";
    // A CRLF pair counts as one line end, and a lone CR or LF as one each, so "a\r\rb" yields two
    // CRLFs.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

std::string encodedWords(std::string_view text, size_t firstLineUsed) {
  std::string out;
  std::string word;
  size_t firstRoom = kWordLineLength - std::min(firstLineUsed, kWordLineLength);
  // Example: with 9 columns used ("Subject: "), room is min(67, 75) − 12 = 55. With nothing used
  // it is 63. The floor of 24 still leaves 12 characters, one fully encoded 4-byte character, when
  // the first line is nearly full.
  size_t room = std::max(std::min(firstRoom, kWordLength), kWordOverhead + kMinWordText) - kWordOverhead;
  auto flush = [&] {
    if (!out.empty()) out += "\r\n ";
    out += kWordStart;
    out += word;
    out += kWordEnd;
    word.clear();
    room = kWordLength - kWordOverhead;
  };
  for (size_t i = 0; i < text.size();) {
    size_t length = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
    std::string encoded = wordEncoded(text.substr(i, length));
    // A word is flushed only when it already holds text, so one character always goes in, even if
    // it alone exceeds the room.
    if (!word.empty() && word.size() + encoded.size() > room) flush();
    word += encoded;
    i += length;
  }
  if (!word.empty() || out.empty()) flush();
  return out;
}

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = utf8Length(lead);
    // Leads 0x80–0xC1 are continuation bytes or start only overlong two-byte forms, and leads
    // above 0xF4 would exceed U+10FFFF.
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size()) return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace vantrel::dispatch
