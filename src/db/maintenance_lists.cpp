/*
 * Holds the two fixed name lists the maintenance jobs walk. Each list is built once, on the first
 * call, as a function-local static and returned by const reference, so every caller shares one
 * copy that cannot be changed.
 */
#include "db/maintenance_lists.h"

namespace vantrel::db {

const std::vector<std::string>& conversionList() {
  static const std::vector<std::string> list = {
      "AGENTS",   "AGTAUDIT",         "COC",        "COMPANY", "CUSTOMER", "DATATEMP", "DIALDAT",
      "DIALDAT2", "DIALDAT3",         "DIALDATCOC", "DIMS",    "HAWBBACH", "HAWBIMPO", "INTERNAT",
      "LOOKUP",   "MASTERWB",         "MSTDTLWB",   "NOTES",   "PARTS",    "PARTSDTL", "PO_DTL",
      "QBOOKAR",  "QBOOKARD",         "QUOTE",      "RATES",   "REPORTS",  "RMA",      "SHIPTO",
      "USERS",    "VANTREL_SCHEDULE", "ZIPCODE",    "HAWB",    "HAWBHIST"};
  return list;
}

const std::vector<std::string>& reindexCursorList() {
  // These are data-module cursor names, not table names, so their spelling differs from the
  // conversion list: Customer against CUSTOMER, tblNotes against NOTES.
  static const std::vector<std::string> list = {
      "Customer",    "Agents",        "Internat", "LookUp",         "Company",     "MasterWb",
      "MstDtlWb",    "tblNotes",      "tblRma",   "tblPODtl",       "Reports",     "tblDialDat",
      "tblDialDat2", "tblDialDat3",   "tblDims",  "tblAgtAud",      "tblZipCodes", "tblTempHawb",
      "tblHawbImpo", "tblTempHawbTI", "tblQuote", "tblQBookARD",    "tblQBookAR",  "tblShipTo",
      "tblCoC",      "tblUsers",      "tblRates", "tblPartsDetail", "tblParts",    "Hawb"};
  return list;
}

}  // namespace vantrel::db
