// The description of a code in the lookup table: a service level (type S),
// a division (type D), a status (type U)... Reads with a cursor of its own,
// so no list a window shows moves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/database.h"

namespace vantrel::db {

// The MEANING of the first entry of `type` whose VALUE is `code` (blanks
// around it ignored); nullopt for a blank code, none on file, or a folder
// without a lookup table.
std::optional<std::string> lookupMeaning(engine::Database& database, std::string_view type,
                                         std::string_view code);

}  // namespace vantrel::db
