// The system's file format: every table the system creates, converts or
// indexes, with its fields in physical order and its index tags in creation
// order. Tables that borrow another table's fields (HAWBHIST, QUOTE, HAWBTI,
// HAWBT, _IMPHAWB, _IMPCUST) are listed with their own tags.
#pragma once

#include <string_view>
#include <vector>

#include "engine/table_definition.h"

namespace vantrel::db {

// Every table, in the order `vantrelctl init` creates them.
const std::vector<engine::TableDefinition>& allTableDefinitions();

// The definition of one table by name (any case, with or without ".DBF");
// nullptr when the system has no such table.
const engine::TableDefinition* findTableDefinition(std::string_view name);

// Tables that are made on demand (work copies) rather than by `init`.
bool isWorkTable(std::string_view name);

}  // namespace vantrel::db
