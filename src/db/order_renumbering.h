// The order-number utilities. Change Order # moves an order and its detail
// rows to a new number; Copy Order # makes a new order from an existing
// one. The checks run first, in the order users know, each with its
// message, and none of them writes. Numbers are trimmed; one longer than
// the order-number field is refused, never cut to another order's number.
// Change Order # locks every row it will rewrite before the first write
// and keeps a journal of them, so it either finishes or changes nothing,
// even when a write fails or the program dies half way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/database.h"
#include "ui/prompt.h"

namespace vantrel::db {

inline constexpr const char* kProcessDoneMessage = "Process Done!";

struct OrderNumberPair {
  std::string oldNumber;  // trimmed
  std::string newNumber;  // trimmed
};

// The four checks of both utilities (old empty, old missing, new empty,
// new taken, each with a length check beside the emptiness one). Shows the
// message of the first that fails and returns nullopt.
std::optional<OrderNumberPair> checkOrderNumbers(engine::Database& db, ui::Prompt& prompt,
                                                 std::string_view oldText, std::string_view newText);

// Change Order #: the international, RMA, dimension, note, purchase-order
// and master-waybill rows of the order, then the order, take the new
// number. Chain-of-custody stamps and other tables keep the old one.
// Returns whether it was done ("Process Done!" shown).
bool changeOrderNumber(engine::Database& db, ui::Prompt& prompt, std::string_view oldText,
                       std::string_view newText);

// Copy Order #: asks whether the master waybill goes along, runs the
// checks, copies the order by field name under the new number with the
// invoice, payment, signature and second and third carrier legs cleared
// (and the main carrier and master waybill unless it goes along), and its
// international record. Returns the pair when done ("Process Done!" shown).
std::optional<OrderNumberPair> copyOrder(engine::Database& db, ui::Prompt& prompt,
                                         std::string_view sourceText, std::string_view newText);

// "Order Number 100 is in use by another user (record 4 of NOTES). Nothing was changed!"
std::string orderInUseMessage(const std::string& number, const std::string& refused);

// Clears a field of a record in edit or insert: logical fields become
// false, every other kind empty.
void clearField(engine::Cursor& cursor, std::string_view field);

}  // namespace vantrel::db
