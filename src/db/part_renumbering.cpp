/*
 * Renames or deletes one part together with its movement rows. changeOrDeletePart checks the
 * selection and the new number, and after confirmation treats kDeletePartWord as a request to
 * delete. It finds the PARTSDTL rows by the part's GUID, or, for a part without one, by number
 * among the rows without a GUID. It locks those rows and the part, then edits or deletes them all
 * under one journal, movements first, and returns a PartOutcome.
 */
#include "db/part_renumbering.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "db/row_locks.h"
#include "db/typed_key.h"

namespace vantrel::db {

using engine::Value;

PartOutcome changeOrDeletePart(engine::Database& db, ui::Prompt& prompt, uint32_t partRecord,
                               std::string_view newText) {
  auto refuse = [&](const std::string& text) {
    prompt.warning(text);
    return PartOutcome::kRefused;
  };
  auto parts = db.open("PARTS");
  // Record 0 means nothing is selected; a record that cannot be reached is treated the same way.
  if (partRecord == 0 || !parts->gotoRecord(partRecord)) return refuse("Please select part# ");
  const std::string newNumber = trimmedKey(newText);
  if (newNumber.empty()) return refuse("Please enter the new part# ");
  const std::string guid = parts->asString("GUID");
  const std::string customer = parts->asString("CUST_NUM");
  const std::string oldNumber = parts->asString("PART_NUM");

  bool deleting = false;
  // The new-number box doubles as the delete command: entering kDeletePartWord asks to delete
  // instead of rename, and the default answer is No.
  if (newNumber == kDeletePartWord) {
    if (prompt.confirm("Are you sure you want to delete this part# ?", {ui::Button::kYes, ui::Button::kNo},
                       ui::Button::kNo) != ui::Button::kYes) {
      prompt.info("Delete process cancelled!");
      return PartOutcome::kCancelled;
    }
    deleting = true;
  } else {
    // The new number must fit the narrower of the two PART_NUM fields so both tables can hold it;
    // for example, widths 20 and 15 allow 15 characters.
    const int width =
        std::min(definedFieldWidth("PARTS", "PART_NUM"), definedFieldWidth("PARTSDTL", "PART_NUM"));
    if (!keyFits(newNumber, width))
      return refuse("Part# " + newNumber + " is longer than " + std::to_string(width) + " characters!");
    // The same number under another customer is allowed; under this one it is not.
    auto others = db.open("PARTS");
    useTagIfPresent(*others, "PART_NUM");
    // Renaming a part to its current number is refused too, because its own row matches this
    // customer.
    if (!recordsWhere(*others, "PART_NUM = ? AND CUST_NUM = ?", {Value(newNumber), Value(customer)}).empty())
      return refuse("Part# " + newNumber + " for Customer# " + customer +
                    " already in the systems! Please enter the new part# !");
  }

  std::unique_ptr<engine::Cursor> movements;
  std::vector<uint32_t> moves;
  if (db.tableExists("PARTSDTL")) {
    movements = db.open("PARTSDTL");
    if (!guid.empty()) {
      useTagIfPresent(*movements, "PDTL_GUID");
      moves = recordsWhere(*movements, "PDTL_GUID = ?", {Value(guid)});
    } else {
      // A part saved before parts had GUIDs: its movements are the ones
      // without a GUID that carry its number.
      moves = recordsWhere(*movements, "PDTL_GUID = '' AND PART_NUM = ?", {Value(oldNumber)});
    }
  }
  RowLocks locks;
  // Movements are locked before the part; when PARTSDTL is absent, only the part is locked.
  if ((movements && !locks.lock(*movements, moves)) || !locks.lock(*parts, {partRecord})) {
    prompt.warning("Part# " + oldNumber + " is in use by another user (" + locks.refused() +
                   "). Nothing was changed!");
    return PartOutcome::kInUse;
  }
  engine::Journal journal(db);
  locks.protect(journal);
  journal.begin();
  // moves is empty when PARTSDTL is absent, so movements, which is null then, is never
  // dereferenced.
  for (uint32_t n : moves) {
    movements->gotoRecord(n);
    if (deleting) {
      movements->deleteRecord();
    } else {
      movements->edit();
      movements->setString("PART_NUM", newNumber);
      movements->post();
    }
  }
  // The part is reached again by its record number, since the movement loop may have moved other
  // cursors.
  parts->gotoRecord(partRecord);
  if (deleting) {
    parts->deleteRecord();
    journal.commit();
    prompt.info(kPartDeletedMessage);
    return PartOutcome::kDeleted;
  }
  parts->edit();
  parts->setString("PART_NUM", newNumber);
  parts->post();
  journal.commit();
  prompt.info(kPartChangedMessage);
  return PartOutcome::kChanged;
}

}  // namespace vantrel::db
