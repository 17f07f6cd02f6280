// Small text helpers for names, keys and blank-padded field values, shared
// by the engine and the rules above it. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::engine {

// Letters a-z made upper case, every other byte left alone: field and tag
// names, keys and codes compare this way whatever the locale.
std::string asciiUpper(std::string_view text);

// Whether two names are equal when letters a-z count as upper case.
bool sameName(std::string_view a, std::string_view b);

// `text` without the characters of `blanks` at either end.
std::string trimmed(std::string_view text, std::string_view blanks = " ");

// The same as a view into `text`, for hot paths that only compare.
std::string_view trimmedView(std::string_view text, std::string_view blanks = " ");

// `text` without trailing blanks: a blank-padded field value as typed.
std::string_view withoutTrailingBlanks(std::string_view text);

}  // namespace vantrel::engine
