// What invoices print from the lookup table: the invoice text lines
// (type T), service level descriptions (type S) and division names (type
// D). Each call reads with a cursor of its own, so no list that a window
// shows moves.
// Thread safety: one thread per Database.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine {
class Database;
}

namespace vantrel::billing {

// The single invoice's text lines: the MEANING of every type T entry, in
// TYPE;VALUE order, whose VALUE and MEANING are both filled.
std::vector<std::string> invoiceTextLines(engine::Database& database);

// The "Invoice Options" text: for each type T entry with a VALUE, a blank
// and its MEANING, run together (" Thank you. Remit to ...").
std::string invoiceOptionsText(engine::Database& database);

// The MEANING of the type S entry for a service code; nullopt when the
// code is blank or has no entry.
std::optional<std::string> serviceDescription(engine::Database& database, std::string_view code);

// The MEANING of the type D entry for a division code; nullopt when none.
std::optional<std::string> divisionName(engine::Database& database, std::string_view code);

}  // namespace vantrel::billing
