/*
 * ASCII-only case folding and trimming helpers for names and blank-padded values. asciiUpper and
 * sameName fold a-z the same byte-wise way, so sameName(a, b) agrees with comparing asciiUpper of
 * both. trimmedView and withoutTrailingBlanks return views into the caller's text, valid only
 * while it lives.
 */
#include "engine/text.h"

namespace vantrel::engine {

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view trimmedView(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  // Empty text, or text made only of blanks, yields an empty view. Example: "  ab " gives first 2
  // and last 3, so a length of 2.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string trimmed(std::string_view text, std::string_view blanks) {
  return std::string(trimmedView(text, blanks));
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  // A value of only spaces comes back empty rather than as a zero-length slice.
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  // Different lengths are never equal, since folding maps one byte to one byte.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace vantrel::engine
