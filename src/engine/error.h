// Engine errors: every failure of the table engine is thrown as an Error that
// carries a code callers can branch on and a text meant for people.
// A refused lock is never an error: lock operations return false instead.
// Thread safety: immutable values, safe to share.
#pragma once

#include <stdexcept>
#include <string>

namespace vantrel::engine {

enum class ErrorCode {
  kIo = 1,             // the operating system refused a read, write or open
  kDiskFull,           // a write ran out of space; nothing half-written stays visible
  kNotFound,           // a table, file or index tag does not exist
  kCorrupt,            // a file is damaged, truncated or not what its name says
  kForeignIndex,       // an index file that this engine did not write
  kInvalidDefinition,  // a table or field definition that cannot be built
  kFieldNotFound,      // a field name the table does not have
  kTypeMismatch,       // a value that does not fit the field or operator
  kValueTooLong,       // a value longer than its field where cutting would lose data
  kTableInUse,         // exclusive open refused: someone else has the table open
  kRecordLocked,       // another user holds the record (SQL writes, explicit edit)
  kNotPositioned,      // no current record (end of table, empty view)
  kInvalidState,       // an operation that the cursor's state does not allow
  kSyntax,             // an expression or SQL text that does not parse
  kKeyExists,          // a unique key is already present
  kReadOnly,           // a write on a read-only cursor or result set
};

// Short stable name of a code ("kRecordLocked" -> "record locked").
const char* errorCodeName(ErrorCode code);

// The message as what() can carry it whole: a NUL byte (data from other
// programs holds them) would end the text there, so it shows as U+2400.
std::string visibleMessage(const std::string& message);

class Error : public std::runtime_error {
 public:
  Error(ErrorCode code, const std::string& message)
      : std::runtime_error(visibleMessage(message)), code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

// A parse error that also says where: position is a 0-based offset into the text.
class SyntaxError : public Error {
 public:
  SyntaxError(const std::string& message, size_t position)
      : Error(ErrorCode::kSyntax, message + " at position " + std::to_string(position + 1)),
        position_(position) {}
  size_t position() const { return position_; }

 private:
  size_t position_;
};

}  // namespace vantrel::engine
