// Change / Delete Part #: a warehouse part gets a new part number, or goes,
// together with all its movements. The part is the one chosen (by its
// record); its movements are found by the part's GUID. Checks come first,
// each with its message; every row to change is locked and journaled
// before the first write, so the change lands whole or not at all. A part number longer than its field is
// refused, never cut.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/database.h"
#include "ui/prompt.h"

namespace vantrel::db {

inline constexpr const char* kPartChangedMessage = "Part# changed successfully!";
inline constexpr const char* kPartDeletedMessage = "Part# deleted successfully!";
// Typed as the new number, deletes the part.
inline constexpr const char* kDeletePartWord = "DELETE";

enum class PartOutcome { kRefused, kCancelled, kInUse, kChanged, kDeleted };

// partRecord: the chosen part's record in PARTS, 0 when none was chosen.
PartOutcome changeOrDeletePart(engine::Database& db, ui::Prompt& prompt, uint32_t partRecord,
                               std::string_view newText);

}  // namespace vantrel::db
