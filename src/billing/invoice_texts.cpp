/*
 * Reads the texts an invoice prints from the LOOKUP table through a helper that walks every entry
 * of one TYPE, and combines them with the order's customer record for a single invoice. The
 * customer's terms decide whether the service description and the text lines are loaded at all.
 */
#include "billing/invoice_texts.h"

#include "db/lookup_meaning.h"
#include "db/party_lookup.h"
#include "engine/database.h"
#include "engine/text.h"

namespace vantrel::billing {
namespace {

// Visits the entries of one type in VALUE order.
template <typename Visit>
void forEachOfType(engine::Database& database, const char* type, Visit visit) {
  auto lookup = database.open("LOOKUP", {false, true});
  lookup->setIndex("TYPE");
  // A type with no entry never calls visit, so the callers return an empty list or text.
  if (!lookup->findKey({engine::Value(type)})) return;
  for (; !lookup->eof() && lookup->asString("TYPE") == type; lookup->next())
    visit(lookup->asString("VALUE"), lookup->asString("MEANING"));
}

}  // namespace

std::vector<std::string> invoiceTextLines(engine::Database& database) {
  std::vector<std::string> lines;
  forEachOfType(database, "T", [&](const std::string& value, const std::string& meaning) {
    if (!value.empty() && !meaning.empty()) lines.push_back(meaning);
  });
  return lines;
}

std::string invoiceOptionsText(engine::Database& database) {
  std::string text;
  forEachOfType(database, "T", [&](const std::string& value, const std::string& meaning) {
    // Only VALUE is checked here, so an entry with an empty MEANING still adds a lone blank.
    if (!value.empty()) text += " " + meaning;
  });
  return text;
}

std::optional<std::string> serviceDescription(engine::Database& database, std::string_view code) {
  return db::lookupMeaning(database, "S", code);
}

std::optional<std::string> divisionName(engine::Database& database, std::string_view code) {
  return db::lookupMeaning(database, "D", code);
}

SingleInvoiceTexts singleInvoiceTexts(engine::Database& database, const engine::Cursor& order) {
  SingleInvoiceTexts t;
  auto customers = database.open("CUSTOMER", {false, true});
  customers->setIndex("CUST_NUM");
  if (db::findCustomer(*customers, order.asString("CUST_NUM"))) {
    t.customerFound = true;
    t.email = customers->asString("EMAIL");
    t.terms = customers->asString("TERMS");
  }
  // An unknown customer also leaves terms empty, so it gets the service text and lines as well; a
  // service code with no description gives an empty text.
  if (t.terms.empty()) {
    t.serviceText = serviceDescription(database, order.asString("SERV_REQU")).value_or("");
    t.lines = invoiceTextLines(database);
  }
  return t;
}

}  // namespace vantrel::billing
