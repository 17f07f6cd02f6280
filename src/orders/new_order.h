// Creating and abandoning a new order: the checks of a number typed in the
// order search, the order number key, the row appended with its defaults
// (existence check and append under one lock, so two desktops typing the
// same number cannot both create it), the status code for a status
// meaning, and the abandonment of an order whose customer step was
// cancelled. Headless: refusals are shown through the data module's
// prompt. One thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orders/order_options.h"
#include "orders/order_session.h"

namespace vantrel::engine {
class Cursor;
class Database;
}  // namespace vantrel::engine

namespace vantrel::db {
class DataModule;
}

namespace vantrel::orders {

inline constexpr size_t kOrderNumberWidth = 10;
// The number an abandoned order is renamed to before it is deleted.
inline constexpr const char* kAbandonedOrderNumber = "_DELETE_ME";

inline constexpr const char* kBlankOrderNumberText =
    "Cannot Add a blank HAWB #. Please enter a number in the search box.";
inline constexpr const char* kDollarPercentText = "Customer Number cannot have $ or %";
inline constexpr const char* kSpaceQuoteAmpersandText = "Waybill Number with space, ' or & is not allowed!";
inline constexpr const char* kOrderExistsText = "Waybill Already Exists! - Select a New Number";
inline constexpr const char* kOrderCancelledText = "Order Cancelled. Please start over";

// The status meanings the order rules look up.
inline constexpr const char* kOrderEntryMeaning = "Order Entry";
inline constexpr const char* kDeliveredMeaning = "Delivered";
// STATUS of a new order when no status is named "Order Entry".
inline constexpr const char* kFirstStatus = "01";

// The text trimmed, padded with blanks and cut to 10 characters: how an
// order number is looked up and stored.
std::string orderNumberKey(std::string_view text);

// Why a number typed into the order search cannot become an order, or
// nullopt when it can. An empty (trimmed) text is refused first; then the
// untrimmed text is read from the left and the first "$" or "%", or "&",
// blank or apostrophe, decides the message.
enum class TypedNumberRefusal { kBlank, kDollarOrPercent, kSpaceQuoteOrAmpersand };
std::optional<TypedNumberRefusal> checkTypedNumber(std::string_view boxText);
const char* refusalText(TypedNumberRefusal refusal);

// The VALUE of the last status row (lookup type U, in VALUE order) whose
// MEANING equals `meaning` ignoring case; empty when none does. Reads with a
// cursor of its own, so no list's position changes.
std::string statusCodeForMeaning(engine::Database& database, std::string_view meaning);

// Appends the order `number` (already an orderNumberKey) to `hawb` with the
// defaults of a new order: today's date, the company's charge descriptions
// and dimensional factor, empty dimension lines, the "Order Entry" status,
// the logical flags false and USER_ADD when users log on. The check that
// no order has the number and the append happen under one lock. Returns
// false, with "Waybill Already Exists!" shown and nothing added, when the
// number is taken. On success `hawb` is on the new row. A pending edit of
// `hawb` is posted first.
bool appendNewOrder(db::DataModule& data, const OrderOptions& options, engine::Cursor& hawb,
                    const std::string& number);

// Abandons the order `hawb` is on (the customer step was cancelled): the
// row is renamed "_DELETE_ME", posted and deleted, and `hawb` goes to its
// first row. When the order's number is the number drawn from the counter
// (session.drawnNumber), it is given back if no desktop drew since. The
// drawn number is forgotten and "Order Cancelled. Please start over" shown.
void abandonNewOrder(db::DataModule& data, engine::Cursor& hawb, OrderSession& session);

}  // namespace vantrel::orders
