/*
 * Gives each error code a short fixed name and makes messages holding NUL bytes printable; the
 * Error constructor passes every message through visibleMessage.
 */
#include "engine/error.h"

namespace vantrel::engine {

std::string visibleMessage(const std::string& message) {
  // A message without NUL is returned unchanged before any rebuilding.
  if (message.find('\0') == std::string::npos) return message;
  std::string out;
  // Each NUL grows by two bytes (one becomes three), so eight spare bytes cover four of them
  // without a reallocation.
  out.reserve(message.size() + 8);
  for (char c : message) {
    if (c == '\0')
      out += "\xE2\x90\x80";  // U+2400 SYMBOL FOR NULL
    else
      out += c;
  }
  return out;
}

const char* errorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::kIo:
      return "i/o error";
    case ErrorCode::kDiskFull:
      return "disk full";
    case ErrorCode::kNotFound:
      return "not found";
    case ErrorCode::kCorrupt:
      return "corrupt file";
    case ErrorCode::kForeignIndex:
      return "foreign index file";
    case ErrorCode::kInvalidDefinition:
      return "invalid definition";
    case ErrorCode::kFieldNotFound:
      return "field not found";
    case ErrorCode::kTypeMismatch:
      return "type mismatch";
    case ErrorCode::kValueTooLong:
      return "value too long";
    case ErrorCode::kTableInUse:
      return "table in use";
    case ErrorCode::kRecordLocked:
      return "record locked";
    case ErrorCode::kNotPositioned:
      return "no current record";
    case ErrorCode::kInvalidState:
      return "invalid state";
    case ErrorCode::kSyntax:
      return "syntax error";
    case ErrorCode::kKeyExists:
      return "key exists";
    case ErrorCode::kReadOnly:
      return "read only";
  }
  // Reached only for a value outside the listed codes, such as an integer cast to ErrorCode.
  return "error";
}

}  // namespace vantrel::engine
