// Steps of the Customer Input window that work on the record alone: the
// name check, the save step that fills the billing block of a "SAME"
// customer, and the tariff copy from another customer. Headless; one thread.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::parties {

// A customer name may not hold "&".
inline constexpr const char* kCustomerNameRefused = "Name cannot contain \"&\"";
bool customerNameAllowed(std::string_view name);

// Posts a pending edit or insert; then, when BILL_NAME is "SAME" in any
// case, copies the customer's name, contact and address into the billing
// block and posts again. A new customer's number is checked as the search's
// Add checks it (forbidden characters, a number on file); a blank one is
// refused by the data module's customer rule. Returns false, the refusal
// shown through `prompt` and the record still in insert or edit, when the
// number was refused.
bool saveCustomer(engine::Cursor& customer, ui::Prompt& prompt);

// Copies FUELCHRATE, the seven minimums and every zone field (rates, ZIP
// limits, labels) of customer `sourceNumber`, found on `source` (any cursor
// of CUSTOMER), into the current record of `customer`, and posts. Shows
// "Could not find Customer # " + number and returns false when it is absent.
bool copyTariffs(engine::Cursor& customer, engine::Cursor& source, const std::string& sourceNumber,
                 ui::Prompt& prompt);

// The seven service families as the rate fields name them: "SAME", "NEXT",
// "2DAY", "3DAY", "DEFF", "OTHR", "FTL".
inline constexpr const char* kTariffFamilies[] = {"SAME", "NEXT", "2DAY", "3DAY", "DEFF", "OTHR", "FTL"};
inline constexpr int kTariffZones = 8;

}  // namespace vantrel::parties
