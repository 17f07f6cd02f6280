/*
 * Builds the catalog of named cursors once and answers questions about it. build fills one
 * CursorSpec per cursor through row, which sets only the name and table and leaves every other
 * field at its default from the struct, and then overrides the fields that differ. cursorCatalog
 * keeps that vector in a function-local static, so the rows are built on the first call and stay
 * fixed afterwards. findCursorSpec and isMoneyField compare names with sameName, which the header
 * says ignores case, and moneyFields applies isMoneyField to each field of a cursor.
 */
#include "db/cursor_catalog.h"

#include <string>

#include "engine/cursor.h"
#include "engine/text.h"

namespace vantrel::db {
namespace {

using engine::sameName;

CursorSpec row(const char* name, const char* table) {
  CursorSpec s;
  s.name = name;
  s.table = table;
  return s;
}

std::vector<CursorSpec> build() {
  std::vector<CursorSpec> all;
  // add returns a reference into `all`, and the next emplace_back may reallocate the vector and
  // invalidate it, so each reference is used only inside its own block, before the next add.
  auto add = [&](CursorSpec s) -> CursorSpec& { return all.emplace_back(s); };
  add(row("Company", "COMPANY.DBF")).postFirst = true;
  {
    auto& s = add(row("Hawb", "HAWB.DBF"));
    s.postFirst = s.moneyFormat = true;
    s.standardIndex = "ORDER_NUM";
  }
  add(row("HawbSrch", "HAWB.DBF")).standardIndex = "ORDER_NUM";
  {
    auto& s = add(row("Customer", "CUSTOMER.DBF"));
    s.postFirst = true;
    s.standardIndex = "CUST_NUM";
  }
  add(row("CustSrch", "CUSTOMER.DBF")).standardIndex = "CUST_NUM";
  {
    auto& s = add(row("Agents", "AGENTS.DBF"));
    s.postFirst = true;
    s.standardIndex = "AIRPORT";
  }
  {
    auto& s = add(row("AgentSrch", "AGENTS.DBF"));
    s.standardIndex = "AIRPORT";
    s.autoEdit = false;
  }
  {
    // A non-empty master marks a detail cursor; ClosedCursors closes these before their masters,
    // so a detail must name a cursor that appears in this catalog.
    auto& s = add(row("Internat", "INTERNAT.DBF"));
    s.master = "Hawb";
    s.linkField = "ORDER_NUM";
    s.postFirst = true;
    s.standardIndex = "ORDER_NUM";
  }
  add(row("InternatSrch", "INTERNAT.DBF")).standardIndex = "ORDER_NUM";
  {
    auto& s = add(row("tblNotes", "NOTES.DBF"));
    s.master = "Hawb";
    s.linkField = "ORDER_NUM";
    s.postFirst = true;
    s.standardIndex = "ORDER_NUM";
  }
  {
    auto& s = add(row("tblRma", "RMA.DBF"));
    s.master = "Hawb";
    s.linkField = "ORDER_NUM";
    s.standardIndex = "RMA_NUM";
  }
  add(row("tblRMASrch", "RMA.DBF")).standardIndex = "RMA_NUM";
  {
    auto& s = add(row("tblDims", "DIMS.DBF"));
    s.master = "Hawb";
    s.linkField = "ORDER_NUM";
    s.standardIndex = "ORDER_NUM";
  }
  add(row("tblPODtl", "PO_DTL.DBF"));
  add(row("tblCoC", "COC.DBF")).autoEdit = false;
  {
    auto& s = add(row("MasterWb", "MASTERWB.DBF"));
    s.postFirst = s.moneyFormat = true;
    s.standardIndex = "AIR_AWBNUM";
  }
  add(row("MAWBSrch", "MASTERWB.DBF")).standardIndex = "AIR_AWBNUM";
  {
    auto& s = add(row("MstDtlWb", "MSTDTLWB.DBF"));
    s.master = "MasterWb";
    s.linkField = "AIR_AWBNUM";
    s.postFirst = s.moneyFormat = true;
    s.standardIndex = "AIR_AWBNUM";
  }
  {
    // This search detail follows the search cursor MAWBSrch, not MasterWb, so browsing the search
    // copy leaves the edited master and its details where they are.
    auto& s = add(row("MstDtlWbSrch", "MSTDTLWB.DBF"));
    s.master = "MAWBSrch";
    s.linkField = "AIR_AWBNUM";
    s.standardIndex = "AIR_AWBNUM";
  }
  {
    auto& s = add(row("LookUp", "LOOKUP.DBF"));
    s.openIndex = "TYPE";
    s.standardIndex = "TYPE";
  }
  // The five lookup cursors all show LOOKUP.DBF and differ only in the Type letter of their filter
  // and in autoEdit.
  struct Lup {
    const char* name;
    const char* filter;
    bool autoEdit;
  };
  for (const Lup& l : {Lup{"tblLupM", "Type = 'M' and Value <> '          '", false},
                       Lup{"tblLupU", "Type = 'U' and Value <> '          '", false},
                       Lup{"tblLupSr", "Type = 'S' and Value <> '          '", false},
                       Lup{"tblLupD", "Type = 'D' and Value <> '          '", false},
                       Lup{"tblLupFr", "Type = 'F' and Value <> '          '", true}}) {
    auto& s = add(row(l.name, "LOOKUP.DBF"));
    s.filter = l.filter;
    s.openIndex = "VALUE";
    // tblLupFr gets no standard tag, so only its openIndex VALUE is set when it opens; the other
    // four lookups get VALUE both on open and at start-up. It is also the only lookup with
    // autoEdit true.
    s.standardIndex = l.name == std::string("tblLupFr") ? "" : "VALUE";
    s.autoEdit = l.autoEdit;
  }
  {
    // Table names keep the spelling the program uses, mixed case included, because `table` records
    // the file name as the program names it.
    auto& s = add(row("tblTempHawb", "HawbT.DBF"));
    s.moneyFormat = true;
    s.standardIndex = "CUST_NUM";
  }
  {
    auto& s = add(row("tblTempHawbTI", "HawbTI.dbf"));
    s.moneyFormat = true;
    s.standardIndex = "INV_NUMC";
  }
  add(row("tblHawbImpo", "Hawbimpo.dbf")).standardIndex = "ORDER_NUM";
  {
    auto& s = add(row("tblZipCodes", "ZIPCODE.DBF"));
    s.standardIndex = "ZIP";
    s.autoEdit = false;
  }
  {
    auto& s = add(row("tblZipSearch", "ZIPCODE.DBF"));
    s.standardIndex = "ZIP";
    s.autoEdit = false;
  }
  add(row("tblAgtAud", "Agtaudit.dbf")).standardIndex = "DA_NUM";
  add(row("tblQuote", "QUOTE.DBF")).standardIndex = "CUST_NUM";
  add(row("tblShipTo", "ShipTo.dbf")).autoEdit = false;
  add(row("tblUsers", "USERS.DBF")).autoEdit = false;
  add(row("tblRates", "RATES.DBF")).autoEdit = false;
  for (const char* name : {"tblParts", "tblPartSearch"}) {
    auto& s = add(row(name, "Parts.Dbf"));
    s.moneyFormat = true;
    s.autoEdit = false;
  }
  {
    auto& s = add(row("tblPartsDetail", "PARTSDTL.DBF"));
    s.moneyFormat = true;
    s.autoEdit = false;
  }
  {
    auto& s = add(row("Reports", "REPORTS.DBF"));
    s.postFirst = true;
    s.standardIndex = "TITLE";
  }
  add(row("tblQBookAR", "QBOOKAR.DBF"));
  add(row("tblQBookARD", "QBOOKARD.DBF"));
  {
    auto& s = add(row("tblDialDat", "DIALDAT.DBF"));
    s.standardIndex = "CUST_NUM";
    s.autoEdit = false;
  }
  {
    // The agents' exchange copy has no CUST_NUM tag: it follows its only tag.
    auto& s = add(row("tblDialDat2", "DIALDAT2.DBF"));
    s.standardIndex = "AIRPORT";
    s.autoEdit = false;
  }
  add(row("tblDialDat3", "Dialdat3.dbf")).standardIndex = "CUST_NUM";
  add(row("DataTemp", "DATATEMP.DBF"));
  add(row("tblSchedule", "VANTREL_SCHEDULE.DBF"));
  return all;
}

}  // namespace

const std::vector<CursorSpec>& cursorCatalog() {
  // The static is initialised on the first call, and C++ makes that initialisation happen once
  // even with concurrent callers. The returned reference and pointers into the vector stay valid
  // for the rest of the run because nothing changes the vector afterwards.
  static const std::vector<CursorSpec> all = build();
  return all;
}

// The search is linear in catalog order and returns the first row whose name matches, for example
// "hawb" finds the "Hawb" row.
const CursorSpec* findCursorSpec(std::string_view name) {
  for (const CursorSpec& s : cursorCatalog())
    if (sameName(s.name, name)) return &s;
  return nullptr;
}

bool isMoneyField(std::string_view fieldName) {
  static const char* const kMoney[] = {
      "CHARGES",    "TTL_CHGS",   "INV_AMT",    "SHIP_COST",  "PROFIT",     "WRATE_AF",   "WRATE_VAL",
      "WRATE_PU",   "WRATE_DEL",  "WRATE_MISC", "COD_AMOUNT", "COD_FEE",    "PUA_CHARGE", "DA_CHARGE",
      "TRANS_CHRF", "TRANS_CHRG", "AIR_CHARGE", "AIR2_CHARG", "AIR3_CHARG", "AIR4_CHARG", "AIR5_CHARG",
      "INV_AMT_PD", "DRIVER_HRS", "CCN_AMT",    "WRATE_MIS2", "WRATE_MIS3", "WRATE_MIS4"};
  // The list is searched linearly; a name not on it, such as "WEIGHT", returns false.
  for (const char* m : kMoney)
    if (sameName(m, fieldName)) return true;
  return false;
}

// Keeps the cursor's field order and its own spelling of each name, so the results can be passed
// back to the cursor unchanged.
std::vector<std::string> moneyFields(const engine::Cursor& cursor) {
  std::vector<std::string> money;
  for (int i = 0; i < cursor.fieldCount(); ++i) {
    if (isMoneyField(cursor.field(i).name)) money.push_back(cursor.field(i).name);
  }
  return money;
}

}  // namespace vantrel::db
