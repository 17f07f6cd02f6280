// Encodings of internet mail: Base64 and quoted-printable bodies, header
// words encoded for non-ASCII text, and a UTF-8 check. Pure functions,
// safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::dispatch {

// Base64 in lines of 76 characters, each ended by CRLF.
std::string base64Lines(std::string_view data);
// Base64 in one line.
std::string base64(std::string_view data);

// Quoted-printable text for a text/plain body: line ends of any kind become
// CRLF (the result ends with one only when the text ends with a line end),
// lines are cut with soft breaks so that none exceeds 76 characters.
std::string quotedPrintable(std::string_view text);

// A header value as encoded words ("=?UTF-8?Q?...?=") of at most 75
// characters each, separated by CRLF and a space (header folding), so no
// line exceeds 76 characters; firstLineUsed is what the header's name and
// anything before the value take on the first line. A word never splits a
// character. The value must be valid UTF-8.
std::string encodedWords(std::string_view text, size_t firstLineUsed = 0);

bool isValidUtf8(std::string_view text);
bool isAscii(std::string_view text);

}  // namespace vantrel::dispatch
