// Putting a record into edit when another desktop may hold it for a moment:
// a counter drawn on another desktop, an order being posted there. The lock
// is tried again after a short pause for as long as the caller allows.
#pragma once

#include <chrono>
#include <string>

#include "engine/cursor.h"

namespace vantrel::db {

// tryEdit on the current record, `attempts` times with `pause` between;
// false when the record stayed locked.
bool editWaiting(engine::Cursor& cursor, int attempts, std::chrono::milliseconds pause);

// The single COMPANY record put into edit (locked and re-read), waiting up
// to five seconds; engine::Error(kNotPositioned) when there is none and
// engine::Error(kRecordLocked, lockedText) when it stays locked.
void editCompanyRecord(engine::Cursor& company, const std::string& lockedText);

}  // namespace vantrel::db
