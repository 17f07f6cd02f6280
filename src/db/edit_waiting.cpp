/*
 * Puts a record into edit by retrying tryEdit with a pause before every attempt after the first,
 * and applies this to the first COMPANY record.
 */
#include "db/edit_waiting.h"

#include <thread>

#include "engine/error.h"

namespace vantrel::db {

bool editWaiting(engine::Cursor& cursor, int attempts, std::chrono::milliseconds pause) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(pause);
    if (cursor.tryEdit()) return true;
  }
  return false;
}

void editCompanyRecord(engine::Cursor& company, const std::string& lockedText) {
  company.first();
  if (!company.hasRecord())
    throw engine::Error(engine::ErrorCode::kNotPositioned, "the company record is missing");
  // Fifty attempts with 100 ms pauses give 49 sleeps, so about 4.9 seconds of waiting plus the
  // time the tries take.
  if (!editWaiting(company, 50, std::chrono::milliseconds(100)))
    throw engine::Error(engine::ErrorCode::kRecordLocked, lockedText);
}

}  // namespace vantrel::db
