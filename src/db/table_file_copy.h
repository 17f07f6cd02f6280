// Copying table files while others work on them: the copy is made under
// the engine's engine::TableCopyLock (engine/table_file_locks.h), and the
// target is never left half written.
#pragma once

#include <string>

#include "engine/file_system.h"

namespace vantrel::db {

// Copies a file whole: written beside the target as "<target>.tmp", synced,
// then renamed over the target, so the target is never half written.
void copyWholeFile(engine::FileSystem& fs, const std::string& from, const std::string& to);

}  // namespace vantrel::db
