// The SQL subset of the engine (docs/sql.md): SELECT with joins, grouping
// and ordering, INSERT, UPDATE and DELETE, run through the public Database
// and Cursor API. Database::query and Database::execute forward here.
// Thread safety: as Database: one thread at a time per Database.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/params.h"

namespace vantrel::engine::sql {

// Runs a SELECT and returns `cursors` read-only cursors over its result
// rows (one table held in memory, each cursor positioned on its own).
// SELECT ... INTO "file" also writes the result as a dBASE III table.
// Other statements are kInvalidState: use runExecute.
std::vector<std::unique_ptr<Cursor>> runQuery(Database& db, std::string_view statement, const Params& params,
                                              size_t cursors);

// Runs any statement and returns the number of rows it affected (for a
// SELECT, the rows of its result). Writes lock every row they change
// before changing any: a row another user holds is kRecordLocked naming
// the row, and nothing is written.
int64_t runExecute(Database& db, std::string_view statement, const Params& params = {});

}  // namespace vantrel::engine::sql
