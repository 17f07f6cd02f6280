// Text conversion at the engine's boundary: tables hold Windows-1252, the
// rest of the program speaks UTF-8. Characters that Windows-1252 cannot
// hold become '?'; invalid UTF-8 bytes are taken as Windows-1252.
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::engine {

std::string cp1252ToUtf8(std::string_view cp1252);
std::string utf8ToCp1252(std::string_view utf8);
// Upper and lower case of one Windows-1252 byte (letters with accents included).
unsigned char cp1252Upper(unsigned char c);
unsigned char cp1252Lower(unsigned char c);
void cp1252UpperInPlace(std::string& s);

}  // namespace vantrel::engine
