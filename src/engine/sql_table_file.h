// Where a table named in a statement lives. A plain name is a table of the
// data folder; a name written as text may be a path to the file: a
// relative one is taken under the data folder (never the process's working
// folder), an absolute one as given (exports into another folder).
// Thread safety: pure function.
#pragma once

#include <string>

#include "engine/sql_parser.h"

namespace vantrel::engine::sql {

struct TableFile {
  std::string folder;  // the data folder itself, or the folder the path names
  std::string table;   // the table's name in that folder, without .DBF
};

// Refuses (kInvalidDefinition, naming the position) a name with control
// characters, a name whose file would carry a second extension
// ("HAWB.CDX", "HAWB.CDX.DBF" would sit beside the engine's own index,
// memo, backup and journal files), and a relative path leaving the data
// folder through "..".
TableFile tableFileOf(const std::string& dataFolder, const TableRef& ref);

}  // namespace vantrel::engine::sql
