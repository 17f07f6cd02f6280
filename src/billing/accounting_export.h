// Extracting invoiced orders for the accounting package: the account setup
// (QBOOKARD), the condensing of an invoice's orders into one QBOOKAR record
// with up to ten income lines and the balance fix, and marking orders
// exported. The extraction remembers which orders it took, so that marking
// touches exactly those: an order invoiced after the extraction, or one
// whose invoice the user removed from the review grid, stays unexported.
// Headless; one thread.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/date.h"

namespace vantrel::billing {

enum class AccountingPackage { kQuickBooks, kPeachtree, kMyob };

// ACCTG_TYPE: "PEACHTREE", "MYOB", anything else QuickBooks.
AccountingPackage accountingPackage(std::string_view acctgType);

inline constexpr int kIncomeLines = 10;

// The settings record of QBOOKARD, trimmed.
struct AccountSetup {
  std::string arAccount;                      // AR_ACT
  std::array<std::string, 8> incomeAccounts;  // INC_ACT, INC_ACT2 ... INC_ACT8
  std::string codFeeAccount;                  // INC_ACT10
  std::string terms;                          // TERMS
  std::string file;                           // TXT_FILE
  std::string package;                        // ACCTG_TYPE
};

// Terms of a new or blank setup.
inline constexpr const char* kDefaultTerms = "30";

// The setup record, which a new folder lacks: appended when missing, TERMS
// set to "30" when blank. Leaves the cursor on it.
void prepareAccountSetup(engine::Cursor& qbookard);
AccountSetup readAccountSetup(const engine::Cursor& qbookard);
// The setup of the folder as stored (blank terms read as "30").
AccountSetup storedAccountSetup(engine::Database& database);

// The account of income line n (1 ... 10): lines 2 to 8 fall back on the
// freight account, line 9 has none.
std::string incomeAccount(const AccountSetup& setup, int line);

// Days until an invoice is due: the number after "NET" (any case) in
// `terms`, else 30.
int dueDays(std::string_view terms);

struct ExtractionOptions {
  engine::Date from;  // invoice dates from (empty: no lower bound)
  engine::Date to;    // through (empty: no upper bound)
  bool pickupDateAsInvoiceDate = false;
  bool customerByName = false;  // option 31: the customer's NAME stands for its number
};

struct ExtractedOrder {
  std::string orderKey;  // ORDER_NUM as stored
  std::string invoice;   // INV_NUMC, trimmed
};

struct Extraction {
  std::vector<ExtractedOrder> orders;
  int invoices = 0;                       // records appended to QBOOKAR
  std::vector<std::string> balanceFixes;  // one message per invoice corrected into line 8
  std::string problem;                    // set when the export must stop; QBOOKAR is then empty
};

using ProgressText = std::function<void(const std::string&)>;

// Empties QBOOKAR (opened exclusively) and fills it with the invoiced,
// not yet exported orders of the period, one record per invoice. An order
// with a blank customer number or a customer not on file stops the
// extraction with a problem naming both, and leaves QBOOKAR empty.
Extraction extractInvoices(engine::Database& database, const AccountSetup& setup,
                           const ExtractionOptions& options, const ProgressText& progress = {});

// The orders of the extraction whose invoice is among `writtenInvoices`.
std::vector<ExtractedOrder> ordersOfInvoices(const std::vector<ExtractedOrder>& extracted,
                                             const std::vector<std::string>& writtenInvoices);

struct MarkResult {
  std::vector<ExtractedOrder> marked;
  std::vector<std::string> locked;  // order keys held by another user: left as they were
};

// Sets EXPORTED of the orders to `exported` (false takes a marking back).
// An order whose invoice number changed meanwhile is left alone.
MarkResult markExported(engine::Database& database, const std::vector<ExtractedOrder>& orders,
                        bool exported = true, const ProgressText& progress = {});

// "Cannot Lock Order# 123 Please Make Sure Nobody Editing Waybill!"
std::string cannotLockText(std::string_view orderKey);

}  // namespace vantrel::billing
