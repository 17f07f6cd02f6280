/*
 * Rewrites a key in its own table and in every field a KeyRenumbering lists. renumberKey first
 * checks the old and new keys against the narrowest field width and the existing rows, then asks
 * for confirmation. After a Yes it collects the matching record numbers for each rewrite, locks
 * all of them through RowLocks, and writes the new key inside one engine::Journal.
 * customerRenumbering and agentRenumbering supply the two fixed descriptions.
 */
#include "db/key_renumbering.h"

#include <algorithm>
#include <map>
#include <memory>

#include "db/order_renumbering.h"
#include "db/row_locks.h"
#include "db/typed_key.h"

namespace vantrel::db {
namespace {

using engine::Cursor;
using engine::Value;

// Uses the field's tag when there is one, then returns the record numbers whose field equals key.
std::vector<uint32_t> rowsWithKey(Cursor& cursor, const std::string& field, const std::string& key) {
  useTagIfPresent(cursor, field);
  return recordsWhere(cursor, field + " = ?", {Value(key)});
}

}  // namespace

const KeyRenumbering& customerRenumbering() {
  static const KeyRenumbering r{"Customer",
                                "CUSTOMER",
                                "CUST_NUM",
                                {{"HAWB", "CUST_NUM"}, {"CUSTOMER", "CUST_NUM"}, {"PARTS", "CUST_NUM"}}};
  return r;
}

const KeyRenumbering& agentRenumbering() {
  static const KeyRenumbering r{
      "Agent", "AGENTS", "AIRPORT", {{"HAWB", "PUA_NUM"}, {"HAWB", "DA_NUM"}, {"AGENTS", "AIRPORT"}}};
  return r;
}

RenumberOutcome renumberKey(engine::Database& db, ui::Prompt& prompt, const KeyRenumbering& what,
                            std::string_view oldText, std::string_view newText,
                            const RenumberProgress& progress) {
  const std::string noun = what.noun;
  const std::string oldKey = trimmedKey(oldText);
  const std::string newKey = trimmedKey(newText);
  // The limit is the narrowest of the key field and every rewrite field. With widths 10 and 8 it
  // is 8, so a 9-character key is refused before any field could cut it.
  int width = definedFieldWidth(what.keyTable, what.keyField);
  for (const KeyRewrite& r : what.rewrites) width = std::min(width, definedFieldWidth(r.table, r.field));
  auto refuse = [&](const std::string& text) {
    prompt.warning(text);
    return RenumberOutcome::kRefused;
  };
  auto tooLong = [&](const std::string& key) {
    return refuse("Error - " + noun + "# " + key + " Is Longer Than " + std::to_string(width) +
                  " Characters.");
  };

  // The checks run in this order and the first failure wins: each one warns and returns kRefused
  // before the question is asked.
  if (oldKey.empty()) return refuse("Error - Old " + noun + "# Cannot be blank");
  if (!keyFits(oldKey, width)) return tooLong(oldKey);
  auto keys = db.open(what.keyTable);
  if (rowsWithKey(*keys, what.keyField, oldKey).empty())
    return refuse("Error - " + noun + "# " + oldKey + " Not found.");
  if (newKey.empty()) return refuse("Error - New " + noun + "# Cannot Be blank");
  if (!keyFits(newKey, width)) return tooLong(newKey);
  if (!rowsWithKey(*keys, what.keyField, newKey).empty())
    return refuse("Error - " + noun + "# " + newKey + " Already exists.");
  if (newKey == oldKey)
    return refuse("Error - New " + noun + " Number Must Be Different Than The Old Number!");
  // Closing the lookup cursor here leaves the rewrite loop's cursor as the only one on the key
  // table.
  keys.reset();

  if (prompt.confirm("Change " + noun + "#\" Now?", {ui::Button::kYes, ui::Button::kNo}, ui::Button::kYes) !=
      ui::Button::kYes)
    return RenumberOutcome::kDeclined;

  // One cursor per table: a row that two rewrites touch (an agent who both
  // picks up and delivers an order) is locked once, by the cursor that edits it.
  std::map<std::string, std::unique_ptr<Cursor>> cursors;
  // rows[i] lines up with what.rewrites[i]. A missing table gets an empty list so the indices stay
  // aligned.
  std::vector<std::vector<uint32_t>> rows;
  for (const KeyRewrite& r : what.rewrites) {
    if (!db.tableExists(r.table)) {
      rows.emplace_back();
      continue;
    }
    auto& cursor = cursors[r.table];
    if (!cursor) cursor = db.open(r.table);
    rows.push_back(rowsWithKey(*cursor, r.field, oldKey));
  }
  RowLocks locks;
  // Every row is locked before any write. If one lock fails, the job returns kInUse and nothing
  // has been written yet.
  for (size_t i = 0; i < what.rewrites.size(); ++i) {
    if (rows[i].empty()) continue;
    // A non-empty rows[i] means the table existed, so its cursor was opened above.
    if (!locks.lock(*cursors[what.rewrites[i].table], rows[i])) {
      prompt.warning("Error - " + noun + "# " + oldKey + " is in use by another user (" + locks.refused() +
                     "). Nothing was changed!");
      return RenumberOutcome::kInUse;
    }
  }
  engine::Journal journal(db);
  locks.protect(journal);
  // All edits below happen between begin and commit. An exception from gotoRecord, edit or post
  // leaves before commit is reached.
  journal.begin();
  for (size_t i = 0; i < what.rewrites.size(); ++i) {
    const KeyRewrite& r = what.rewrites[i];
    uint64_t n = 0;
    for (uint32_t record : rows[i]) {
      Cursor& cursor = *cursors[r.table];
      // n restarts for each rewrite: three rows give (1,3,T), (2,3,T) and (3,3,T).
      if (progress) progress(++n, rows[i].size(), r.table);
      cursor.gotoRecord(record);
      cursor.edit();
      cursor.setString(r.field, newKey);
      cursor.post();
    }
  }
  journal.commit();
  prompt.info(kProcessDoneMessage);
  return RenumberOutcome::kDone;
}

}  // namespace vantrel::db
