// Deleting orders: Delete Order # (one order) and Delete Orders (every
// order older than a date). An order goes with everything that belongs to
// it: its notes, dimensions, international data, RMA lines, purchase-order
// lines, chain-of-custody stamps and master-waybill lines, and the master
// waybills those lines leave without any line; otherwise an order that
// later reuses the number would inherit them. Details of a number that
// another remaining order still carries stay. Every row is locked and
// journaled before the first one is deleted, so a deletion either finishes
// or changes nothing, even when a write fails or the program dies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/database.h"
#include "engine/date.h"
#include "ui/prompt.h"

namespace vantrel::db {

inline constexpr const char* kOrderDeletedMessage = "DONE";
inline constexpr const char* kOldOrdersDeletedMessage = "Process complete";

struct OrderDeletionCounts {
  uint64_t orders = 0;
  uint64_t details = 0;  // detail rows and master-waybill lines
  uint64_t masters = 0;  // master waybills left without a line
};

// Delete Order #. `builtInReceivables` is option 11 = "B": an invoiced
// order must lose its invoice first. Returns whether the order was deleted
// ("DONE" shown).
bool deleteOrder(engine::Database& db, ui::Prompt& prompt, std::string_view numberText,
                 bool builtInReceivables);

// Delete Orders: every order whose date is before `date` (orders without a
// date are kept). Returns whether the deletion ran ("Process complete"
// shown); counts, when given, say what went.
bool deleteOrdersBefore(engine::Database& db, ui::Prompt& prompt, engine::Date date,
                        OrderDeletionCounts* counts = nullptr);

}  // namespace vantrel::db
