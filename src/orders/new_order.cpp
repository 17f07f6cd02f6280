/*
 * Creates and abandons order records on the HAWB cursor. orderNumberKey pads a typed number to the
 * key width, checkTypedNumber and refusalText decide whether a typed number may be used, and
 * statusCodeForMeaning finds the status code for a lookup meaning. appendNewOrder fills a new
 * record from company defaults and posts it only when its number is not yet on file.
 * abandonNewOrder renames and deletes an order the user cancelled and, when the number came from
 * the counter, gives it back.
 */
#include "orders/new_order.h"

#include "db/data_module.h"
#include "engine/codepage.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/date.h"
#include "engine/text.h"
#include "orders/order_counter.h"
#include "ui/cursor_lease.h"

namespace vantrel::orders {
namespace {

using engine::trimmed;

std::string upper(std::string_view utf8) {
  // Both sides of the meaning comparison are converted to CP1252 before upper-casing, so they
  // match in the table's encoding.
  std::string s = engine::utf8ToCp1252(utf8);
  engine::cp1252UpperInPlace(s);
  return s;
}

constexpr const char* kChargeDescriptions[] = {"DESC_PU",   "DESC_DEL",  "DESC_MISC",
                                               "DESC_MIS2", "DESC_MIS3", "DESC_MIS4"};
constexpr const char* kDimensionLines[] = {"DIM_1", "DIM_2", "DIM_3", "DIM_4", "DIM_5", "DIM_6"};
constexpr const char* kFlagsFalse[] = {"EXPORTED", "INTERNATL", "AIR_COMPUT", "RMA", "EDI_POS"};
constexpr const char* kEmptyDimensionLine = "000000000000";

}  // namespace

std::string orderNumberKey(std::string_view text) {
  // Cut in table characters (one byte each), not in UTF-8 bytes.
  std::string key = engine::utf8ToCp1252(trimmed(text));
  // Longer text is cut to kOrderNumberWidth characters and shorter text is padded with blanks.
  key.resize(kOrderNumberWidth, ' ');
  return engine::cp1252ToUtf8(key);
}

std::optional<TypedNumberRefusal> checkTypedNumber(std::string_view boxText) {
  if (trimmed(boxText).empty()) return TypedNumberRefusal::kBlank;
  // The whole untrimmed text is scanned, so a leading or trailing space also refuses it; the first
  // offending character decides the reason ("A B$" gives kSpaceQuoteOrAmpersand).
  for (char c : boxText) {
    if (c == '$' || c == '%') return TypedNumberRefusal::kDollarOrPercent;
    if (c == '&' || c == ' ' || c == '\'') return TypedNumberRefusal::kSpaceQuoteOrAmpersand;
  }
  return std::nullopt;
}

const char* refusalText(TypedNumberRefusal refusal) {
  switch (refusal) {
    case TypedNumberRefusal::kBlank:
      return kBlankOrderNumberText;
    case TypedNumberRefusal::kDollarOrPercent:
      return kDollarPercentText;
    case TypedNumberRefusal::kSpaceQuoteOrAmpersand:
      return kSpaceQuoteAmpersandText;
  }
  // Reached only for a value outside the enum's three cases.
  return kBlankOrderNumberText;
}

std::string statusCodeForMeaning(engine::Database& database, std::string_view meaning) {
  auto lookup = database.open("LOOKUP", {false, true});
  lookup->setIndex("TYPE");
  const std::string wanted = upper(meaning);
  std::string code;
  // With no 'U' rows the code is empty, which appendNewOrder replaces with kFirstStatus.
  if (!lookup->findKey({engine::Value("U")})) return code;
  for (; !lookup->eof() && lookup->asString("TYPE") == "U"; lookup->next()) {
    // The loop does not stop at a match, so the last matching row wins when meanings repeat.
    if (upper(lookup->asString("MEANING")) == wanted) code = lookup->asString("VALUE");
  }
  return code;
}

bool appendNewOrder(db::DataModule& data, const OrderOptions& options, engine::Cursor& hawb,
                    const std::string& number) {
  ui::CursorLease companyLease(data, "Company");
  engine::Cursor& company = companyLease.cursor();
  // The company's first record supplies the charge descriptions and dimension factor copied below.
  company.first();
  std::string status = statusCodeForMeaning(data.database(), kOrderEntryMeaning);
  if (status.empty()) status = kFirstStatus;

  db::postChangesFirst(hawb);
  hawb.append();
  try {
    hawb.setString("ORDER_NUM", number);
    hawb.setDate("ORDER_DATE", engine::Date::today());
    for (const char* field : kChargeDescriptions) hawb.setString(field, company.asString(field));
    hawb.setInteger("DIM_FACTOR", company.asInteger("CO_DIM"));
    for (const char* field : kDimensionLines) hawb.setString(field, kEmptyDimensionLine);
    hawb.setString("STATUS", status);
    for (const char* field : kFlagsFalse) hawb.setBool(field, false);
    if (options.loginScreen && !data.user().name.empty()) hawb.setString("USER_ADD", data.user().name);
    // When another record already has this number, nothing is written: the append is cancelled and
    // false returned after the warning.
    if (!hawb.postIfKeyAbsent("ORDER_NUM")) {
      hawb.cancel();
      data.prompt().warning(kOrderExistsText);
      return false;
    }
  } catch (...) {
    hawb.cancel();
    throw;
  }
  return true;
}

void abandonNewOrder(db::DataModule& data, engine::Cursor& hawb, OrderSession& session) {
  // The drawn number is cleared first, so it cannot be given back twice even if a later step
  // throws.
  const int64_t drawn = session.drawnNumber;
  session.drawnNumber = 0;
  if (hawb.hasRecord()) {
    if (hawb.state() == engine::CursorState::kBrowse) hawb.edit();
    const std::string number = trimmed(hawb.asString("ORDER_NUM"));
    // If the rename or post fails, the edit is cancelled and the error passed on, and the record
    // is not deleted.
    try {
      hawb.setString("ORDER_NUM", kAbandonedOrderNumber);
      hawb.post();
    } catch (...) {
      hawb.cancel();
      throw;
    }
    hawb.deleteRecord();
    // After the delete the cursor moves to the first record.
    hawb.first();
    // Only the number this order was given by the counter goes back, and
    // only while nobody drew after it (giveBack checks that under the lock).
    if (drawn != 0 && number == std::to_string(drawn)) {
      ui::CursorLease company(data, "Company");
      OrderCounter(company.cursor()).giveBack(drawn);
    }
  }
  // This message is shown even when the cursor had no record to remove.
  data.prompt().info(kOrderCancelledText);
}

}  // namespace vantrel::orders
