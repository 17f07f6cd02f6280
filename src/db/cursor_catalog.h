// The named cursors of the data module: which table each one shows, its
// master-detail link or fixed filter, the tag it takes on open and at
// start-up, and how windows may edit it. One row per cursor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::db {

struct CursorSpec {
  const char* name;         // "Hawb", "tblLupM"
  const char* table;        // file name as the program names it: "HAWB.DBF", "HawbTI.dbf"
  const char* master = "";  // cursor whose current record this one follows
  const char* linkField = "";
  const char* filter = "";         // fixed filter text
  const char* openIndex = "";      // tag set every time the cursor opens
  const char* standardIndex = "";  // tag set at start-up and after every reindex
  bool postFirst = false;          // a pending edit is posted before the cursor closes
  bool moneyFormat = false;        // money fields shown as "###,###,##0.00"
  bool autoEdit = true;            // typing into a bound control starts an edit
};

const std::vector<CursorSpec>& cursorCatalog();
// The row of a cursor by name (any case); nullptr when there is none.
const CursorSpec* findCursorSpec(std::string_view name);

// Whether a numeric field is shown with the money format on cursors that
// use it.
bool isMoneyField(std::string_view fieldName);

// The fields of `cursor` that isMoneyField names, as the cursor spells them.
std::vector<std::string> moneyFields(const engine::Cursor& cursor);
inline constexpr const char* kMoneyFormat = "###,###,##0.00";

}  // namespace vantrel::db
