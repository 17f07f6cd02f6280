// The save step and the tariff copy of the customer window.
#include "parties/customer_record.h"

#include <QString>

#include "db/data_module.h"
#include "engine/cursor.h"
#include "engine/text.h"
#include "parties/party_keys.h"
#include "ui/prompt.h"

namespace vantrel::parties {
namespace {

// The match ignores case, so "Same" and "same" both count.
bool same(const std::string& billName) { return QString::fromStdString(billName).toUpper() == "SAME"; }

}  // namespace

bool customerNameAllowed(std::string_view name) { return name.find('&') == std::string_view::npos; }

bool saveCustomer(engine::Cursor& customer, ui::Prompt& prompt) {
  // The number checks apply only to a new record that has a number. An edit, or an insert with a
  // blank number, goes straight to postChangesFirst.
  if (customer.state() == engine::CursorState::kInsert && !customer.isEmpty("CUST_NUM")) {
    if (auto refusal =
            forbiddenCharacterMessage(engine::trimmed(customer.asString("CUST_NUM")), kCustomerWords)) {
      prompt.warning(*refusal);
      return false;
    }
    // Another desktop may have added the same number meanwhile.
    if (!customer.postIfKeyAbsent("CUST_NUM")) {
      prompt.warning(kCustomerWords.alreadyExists);
      return false;
    }
  }
  db::postChangesFirst(customer);
  // Still pending: the customer rule refused a blank number and said so.
  if (customer.state() != engine::CursorState::kBrowse) return false;
  // No copy is made when there is no record or BILL_NAME is not SAME; the save itself has already
  // succeeded.
  if (!customer.hasRecord() || !same(customer.asString("BILL_NAME"))) return true;
  customer.edit();
  // Each pair lists the source and then the target: the customer's own field is copied into its
  // billing field, for example NAME into BILL_NAME.
  static constexpr const char* kBilling[][2] = {
      {"NAME", "BILL_NAME"},   {"ATTENTION", "BILL_OTHER"}, {"ADDRESS", "BILL_STR"}, {"CITY_ST", "BILL_CITY"},
      {"STATE", "BILL_STATE"}, {"ZIP", "BILL_ZIP"},         {"COUNTRY", "BILL_CTRY"}};
  for (const auto& pair : kBilling) customer.setString(pair[1], customer.asString(pair[0]));
  customer.post();
  return true;
}

bool copyTariffs(engine::Cursor& customer, engine::Cursor& source, const std::string& sourceNumber,
                 ui::Prompt& prompt) {
  source.setIndex("CUST_NUM");
  // The customer counts as found only when the padded key is located and the stored number equals
  // sourceNumber as given.
  if (!source.findKey({engine::Value(padKey(sourceNumber))}) || source.asString("CUST_NUM") != sourceNumber) {
    prompt.warning("Could not find Customer # " + sourceNumber);
    return false;
  }
  // The list holds FUELCHRATE, the seven minimums, and nine zones of seven rates plus ZIP and
  // label, 89 names in all.
  std::vector<std::string> fields = {"FUELCHRATE"};
  for (const char* family : kTariffFamilies) fields.push_back(std::string("T_") + family + "_MIN");
  for (int zone = 1; zone <= 9; ++zone) {
    for (const char* family : kTariffFamilies)
      fields.push_back(std::string("T_") + family + "_Z_" + std::to_string(zone));
    fields.push_back("T_ZIP_Z_" + std::to_string(zone));
    fields.push_back("T_LBL_Z_" + std::to_string(zone));
  }
  // Edit mode is entered only from browse, so an insert or edit already under way is posted with
  // the copied values.
  if (customer.state() == engine::CursorState::kBrowse) customer.edit();
  for (const std::string& f : fields) {
    // Zone 9 has no fields: skipped as the table has none.
    if (customer.fieldIndex(f) < 0 || source.fieldIndex(f) < 0) continue;
    customer.setValue(f, source.value(f));
  }
  customer.post();
  return true;
}

}  // namespace vantrel::parties
