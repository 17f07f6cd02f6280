// The record rules of the data module: defaults of new records, checks
// before posting and deleting, and cascades, attached to the cursors that
// carry them. They run inside the table operation that triggers them; an
// error aborts that operation.
#pragma once

#include <memory>
#include <string_view>

#include "engine/cursor.h"

namespace vantrel::db {

class DataModule;

// Every window that posts a customer: the number is its key.
inline constexpr const char* kCustomerNumberRequired =
    "Cannot save a blank Customer #. Please enter a Customer #.";

// The rules of one cursor of the catalog, or nullptr when it has none.
std::unique_ptr<engine::CursorHooks> makeRecordRules(std::string_view cursorName, DataModule& data);

// "yyyymmddhhnnsszzz" of now followed by a random number 0..99,999,998 as
// eight digits: the 25-character GUID of a part.
std::string newPartGuid();

// "hh:nn AM/PM" of now, as chain-of-custody stamps keep their time.
std::string stampTimeNow();

}  // namespace vantrel::db
