// The checks of start-up that need no window: the repair of the company
// record, and the index files that are missing.
#pragma once

#include <string>
#include <vector>

#include "db/data_module.h"
#include "ui/prompt.h"

namespace vantrel::app {

inline constexpr const char* kExtraCompanyRecordMessage =
    "Extra company.dbf record deleted. Please notify Support.";

// Repairs the single company record: one surplus record (the last live
// one) is deleted per start with a message; a table version that is not a
// number becomes "7.00"; zero dimensional factors become 194 and 166.
// Deleted records are not counted, so a deleted first record never costs
// the only live one. Leaves the cursor on the company record.
void repairCompanyRecord(engine::Cursor& company, ui::Prompt& prompt);

// Tables of the data module whose index file is missing. Tables without a
// .DBF yet (made later by the windows that use them) and the tables that
// have no tags are skipped.
std::vector<std::string> tablesMissingIndexFiles(engine::Database& database);

}  // namespace vantrel::app
