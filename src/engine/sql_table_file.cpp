/*
 * Turns a table reference into the folder and base name of its DBF file. It rejects control
 * characters, a missing name, extra dots, and relative folders that use '..'. Each rejection
 * throws kInvalidDefinition with the name escaped and the 1-based position.
 */
#include "engine/sql_table_file.h"

#include <cstdio>

#include "engine/error.h"
#include "engine/file_system.h"
#include "engine/text.h"

namespace vantrel::engine::sql {
namespace {

bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

[[noreturn]] void refuse(const TableRef& ref, const std::string& why) {
  // Control characters are shown, not sent to the terminal.
  std::string shown;
  for (char c : ref.name) {
    if (!control(c)) {
      shown += c;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    shown += hex;
  }
  throw Error(ErrorCode::kInvalidDefinition,
              "'" + shown + "' is not a table name: " + why + " at position " + std::to_string(ref.pos + 1));
}

}  // namespace

TableFile tableFileOf(const std::string& dataFolder, const TableRef& ref) {
  for (char c : ref.name)
    if (control(c)) refuse(ref, "it holds a control character");
  // Paths may be written with either separator.
  std::string path = ref.name;
  if (ref.quoted)
    for (char& c : path)
      if (c == '\\') c = '/';
  // Only quoted names can carry a folder; an unquoted name is taken whole as the file name, and a
  // single leading slash keeps "/" as the folder.
  size_t slash = ref.quoted ? path.find_last_of('/') : std::string::npos;
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);

  std::string table = trimmed(file);
  std::string upper = asciiUpper(table);
  // The .DBF suffix is dropped in any case, so 'x.dbf' becomes x; a bare '.DBF' is kept and then
  // refused for its dot.
  if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DBF") == 0) table.resize(table.size() - 4);
  if (table.empty()) refuse(ref, "the file name is missing");
  if (table.find('.') != std::string::npos) refuse(ref, "only .DBF may follow the name");

  if (folder.empty()) return {dataFolder, table};
  if (folder.front() == '/') return {folder, table};
  // Checks every '/'-separated part of a relative folder, the empty last one included, so 'a/../b'
  // is refused while 'a..b' passes.
  for (size_t start = 0; start <= folder.size();) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    if (folder.compare(start, end - start, "..") == 0)
      refuse(ref, "a relative path stays inside the data folder");
    start = end + 1;
  }
  return {joinPath(dataFolder, folder), table};
}

}  // namespace vantrel::engine::sql
