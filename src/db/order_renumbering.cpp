/*
 * Validates and applies order-number changes and copies. checkOrderNumbers runs the shared
 * read-only checks and returns the trimmed numbers. changeOrderNumber collects the records that
 * hold the old number in each table of kRenumberedTables, locks them all, checks the new number
 * again, then rewrites ORDER_NUM under one journal. copyOrder copies the first HAWB row with the
 * old number, clears the invoice, signature and carrier-leg fields, appends the row only if the
 * new key is still absent, then copies the first INTERNAT row.
 */
#include "db/order_renumbering.h"

#include <memory>
#include <vector>

#include "db/record_copy.h"
#include "db/row_locks.h"
#include "db/typed_key.h"

namespace vantrel::db {
namespace {

using engine::Cursor;
using engine::Value;

// Tables whose order number Change Order # rewrites, in this order: the
// order itself last, so that until the end the old number still finds it.
constexpr const char* kRenumberedTables[] = {"INTERNAT", "RMA",      "DIMS", "NOTES",
                                             "PO_DTL",   "MSTDTLWB", "HAWB"};

// What a copy must not inherit: the invoice and its payment, the signature,
// and the second and third carrier legs.
constexpr const char* kClearedOnCopy[] = {
    "INV_NUMC",   "INV_DATE",   "INV_AMT",    "INV_AMT_PD", "INV_PD_D",   "INV_PD_REF", "EXPORTED",
    "SIGN_BY",    "SIGN_TIME",  "SIGN_DATE",  "AIRLINE2",   "AIR2_FLTNO", "AIR2_SERV",  "AIR2_AWBN",
    "AIR2_TRUCK", "AIR2_RATE",  "AIR2_CHARG", "AIR2_AUD",   "AIRLINE3",   "AIR3_FLTNO", "AIR3_SERV",
    "AIR3_AWBN",  "AIR3_TRUCK", "AIR3_RATE",  "AIR3_CHARG", "AIR3_AUD"};
// The main carrier leg and its master waybill, cleared unless they go along.
constexpr const char* kMainCarrierFields[] = {"AIR_AWBNUM", "AIRLINE",    "FLIGHTNO",
                                              "AIR_SERV",   "AIR_TRUCK",  "AIR_RATE",
                                              "AIR_CHARGE", "AIR_COMPUT", "AIR_AUD"};

// Opens a table ordered by ORDER_NUM when it has that tag, so lookups by number can go through the
// tag.
std::unique_ptr<Cursor> openByOrderNumber(engine::Database& db, const char* table) {
  auto cursor = db.open(table);
  useTagIfPresent(*cursor, "ORDER_NUM");
  return cursor;
}

// Returns record numbers rather than a cursor position, so callers can return to each row after
// other moves.
std::vector<uint32_t> rowsOfOrder(Cursor& cursor, const std::string& number) {
  return recordsWhere(cursor, "ORDER_NUM = ?", {Value(number)});
}

std::string tooLongMessage(const std::string& number, int width) {
  return "Order Number " + number + " Is Longer Than " + std::to_string(width) + " Characters!";
}

std::string alreadyExistsMessage(const std::string& number) {
  return "Order Number " + number + " Already Exist!";
}

}  // namespace

std::string orderInUseMessage(const std::string& number, const std::string& refused) {
  return "Order Number " + number + " is in use by another user (" + refused + "). Nothing was changed!";
}

void clearField(engine::Cursor& cursor, std::string_view field) {
  // A field the table lacks gives a negative index and falls to clear, as does every non-logical
  // field.
  int i = cursor.fieldIndex(field);
  if (i >= 0 && cursor.field(i).type == engine::FieldType::kLogical)
    cursor.setBool(field, false);
  else
    cursor.clear(field);
}

std::optional<OrderNumberPair> checkOrderNumbers(engine::Database& db, ui::Prompt& prompt,
                                                 std::string_view oldText, std::string_view newText) {
  // The width is the defined HAWB ORDER_NUM width, and both numbers must fit it.
  const int width = definedFieldWidth("HAWB", "ORDER_NUM");
  OrderNumberPair pair{trimmedKey(oldText), trimmedKey(newText)};
  // The checks run in a fixed sequence, old number before new, and only the first failure is
  // shown; for example, an empty old number together with a taken new one shows only the empty-old
  // warning.
  if (pair.oldNumber.empty()) {
    prompt.warning("Old Order Number Cannot Be Empty");
    return std::nullopt;
  }
  if (!keyFits(pair.oldNumber, width)) {
    prompt.warning(tooLongMessage(pair.oldNumber, width));
    return std::nullopt;
  }
  auto orders = openByOrderNumber(db, "HAWB");
  if (rowsOfOrder(*orders, pair.oldNumber).empty()) {
    prompt.warning("Order Number " + pair.oldNumber + " Does Not Exist!");
    return std::nullopt;
  }
  if (pair.newNumber.empty()) {
    prompt.warning("New Order Number Cannot Be Empty");
    return std::nullopt;
  }
  if (!keyFits(pair.newNumber, width)) {
    prompt.warning(tooLongMessage(pair.newNumber, width));
    return std::nullopt;
  }
  // The new number is refused when any HAWB row already carries it. This is only a snapshot, so
  // changeOrderNumber and copyOrder check again before writing.
  if (!rowsOfOrder(*orders, pair.newNumber).empty()) {
    prompt.warning(alreadyExistsMessage(pair.newNumber));
    return std::nullopt;
  }
  return pair;
}

bool changeOrderNumber(engine::Database& db, ui::Prompt& prompt, std::string_view oldText,
                       std::string_view newText) {
  std::optional<OrderNumberPair> pair = checkOrderNumbers(db, prompt, oldText, newText);
  if (!pair) return false;
  struct Rewrite {
    std::unique_ptr<Cursor> cursor;
    std::vector<uint32_t> records;
  };
  // One entry for each table that exists, holding the records with the old number, all gathered
  // before any lock is taken.
  std::vector<Rewrite> rewrites;
  Cursor* orders = nullptr;
  for (const char* table : kRenumberedTables) {
    if (!db.tableExists(table)) continue;
    auto cursor = openByOrderNumber(db, table);
    std::vector<uint32_t> records = rowsOfOrder(*cursor, pair->oldNumber);
    // orders keeps the HAWB cursor for the later recheck; it stays null only when HAWB is absent,
    // and then the recheck is skipped.
    if (cursor->tableName() == "HAWB") orders = cursor.get();
    rewrites.push_back({std::move(cursor), std::move(records)});
  }
  RowLocks locks;
  for (Rewrite& r : rewrites) {
    // The first refused lock stops the change before any write, and the message names the refused
    // row.
    if (!locks.lock(*r.cursor, r.records)) {
      prompt.warning(orderInUseMessage(pair->oldNumber, locks.refused()));
      return false;
    }
  }
  // Another desktop may have taken the new number since the checks.
  if (orders && !rowsOfOrder(*orders, pair->newNumber).empty()) {
    prompt.warning(alreadyExistsMessage(pair->newNumber));
    return false;
  }
  engine::Journal journal(db);
  locks.protect(journal);
  journal.begin();
  for (Rewrite& r : rewrites) {
    for (uint32_t n : r.records) {
      // Only the records collected above are rewritten. Each row is reached by record number, not
      // found again by the old number.
      r.cursor->gotoRecord(n);
      r.cursor->edit();
      r.cursor->setString("ORDER_NUM", pair->newNumber);
      r.cursor->post();
    }
  }
  journal.commit();
  prompt.info(kProcessDoneMessage);
  return true;
}

std::optional<OrderNumberPair> copyOrder(engine::Database& db, ui::Prompt& prompt,
                                         std::string_view sourceText, std::string_view newText) {
  // The question is asked before the checks, so it appears even when the numbers are refused
  // afterwards.
  const bool withMaster = prompt.confirm("Copy Master WB #\"?", {ui::Button::kYes, ui::Button::kNo},
                                         ui::Button::kYes) == ui::Button::kYes;
  std::optional<OrderNumberPair> pair = checkOrderNumbers(db, prompt, sourceText, newText);
  if (!pair) return std::nullopt;

  auto source = openByOrderNumber(db, "HAWB");
  std::vector<uint32_t> found = rowsOfOrder(*source, pair->oldNumber);
  // The order is looked up again. If the first row found cannot be reached, the copy is refused
  // with the same does-not-exist message.
  if (found.empty() || !source->gotoRecord(found.front())) {
    prompt.warning("Order Number " + pair->oldNumber + " Does Not Exist!");
    return std::nullopt;
  }
  // A separate HAWB cursor receives the new row, so source stays on the original record while the
  // fields are copied.
  auto copy = db.open("HAWB");
  copy->append();
  // copyFieldsByName fills the new row from the source; ORDER_NUM and the cleared fields then
  // overwrite what came across.
  copyFieldsByName(*source, *copy);
  copy->setString("ORDER_NUM", pair->newNumber);
  for (const char* field : kClearedOnCopy) clearField(*copy, field);
  // Answering No also empties the main carrier leg, because kMainCarrierFields holds AIR_AWBNUM
  // together with the carrier fields.
  if (!withMaster)
    for (const char* field : kMainCarrierFields) clearField(*copy, field);
  // Checked and appended under one lock: two desktops never both make the number.
  if (!copy->postIfKeyAbsent("ORDER_NUM")) {
    // The pending append is cancelled before the warning.
    copy->cancel();
    prompt.warning(alreadyExistsMessage(pair->newNumber));
    return std::nullopt;
  }

  // Only the first INTERNAT row of the old number is copied. RMA, DIMS, NOTES, PO_DTL and the
  // other detail tables are not copied, and this append does not go through postIfKeyAbsent.
  if (db.tableExists("INTERNAT")) {
    auto international = openByOrderNumber(db, "INTERNAT");
    std::vector<uint32_t> rows = rowsOfOrder(*international, pair->oldNumber);
    if (!rows.empty() && international->gotoRecord(rows.front())) {
      auto target = db.open("INTERNAT");
      target->append();
      copyFieldsByName(*international, *target);
      target->setString("ORDER_NUM", pair->newNumber);
      target->post();
    }
  }
  prompt.info(kProcessDoneMessage);
  return pair;
}

}  // namespace vantrel::db
