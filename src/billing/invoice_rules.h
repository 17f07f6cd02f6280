// The invoicing rules that read no table: which workflow option 6 starts,
// how many copies option 10 prints, the invoice number an order gets when
// the counter does not assign one, how multi-HAWB invoices share numbers,
// and the texts the workflows show.
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/option_string.h"

namespace vantrel::billing {

enum class InvoiceWorkflow {
  kSingle,  // one order, one invoice
  kMulti,   // the chosen orders of one customer share a number
  kBatch,   // each chosen order gets its own number
  kAsk,     // "Invoice Selection" chooses single or multi
};

// The options invoicing reads, taken from the option string once.
struct InvoiceOptions {
  bool counterAssigns = false;  // option 5 = Y: numbers come from COMPANY.INV_NUM
  char format = ' ';            // option 6
  bool divisions = false;       // option 8
  char copies = ' ';            // option 10
  char accountingType = ' ';    // option 11: T, C, Q or B

  static InvoiceOptions from(const db::OptionString& options);
  InvoiceWorkflow workflow() const;
  // A digit prints that many copies; a blank, a letter or 0 prints one.
  int copyCount() const;
  // Batch invoices with the built-in receivables get a note first.
  bool warnBatchWithReceivables() const { return format == 'H' && accountingType == 'B'; }
};

// A number text that is not a whole number, where invoicing needs one.
class InvoiceNumberError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The invoice number of a single invoice when the counter does not assign
// it: the order number, only its last 6 characters when option 11 is C or
// T and it is longer, read as a whole number ("00012" gives "12"). Throws
// InvoiceNumberError for a text that is not one.
std::string orderInvoiceNumber(std::string_view orderNumber, char accountingType);

// The batch workflow's number when the counter does not assign it: the
// order number, its last 6 characters when option 11 is C and it is longer.
std::string batchOrderInvoiceNumber(std::string_view orderNumber, char accountingType);

// A typed "Next Invoice #": the whole number, or InvoiceNumberError.
int64_t parseInvoiceNumber(std::string_view text);

// The numbers of the flagged work rows of a multi-HAWB run, in the work
// table's order (invoice number text, then customer): a row keeps the
// number of the row before it while the customer stays the same, and the
// next customer gets the next number. Returns one number per row.
std::vector<int64_t> multiInvoiceNumbers(const std::vector<std::string>& customers, int64_t first);

// A work row the batch workflow keeps: "X" in any case.
bool batchRowFlagged(std::string_view invoiceNumberCell);

inline constexpr const char* kBatchReceivablesNote =
    "NOTE: Using batch invoices with the accounting module is  not supported at this time.";
inline constexpr const char* kNoInvoicesText = "No invoices to be produced.";
inline constexpr const char* kNoInvoicesSelectedText = "NO INVOICES SELECTED";
inline constexpr const char* kZeroAmountText = "Invoice Amount Is Zero. Continue?";
inline constexpr const char* kUpdateFilesText = "Update Files with Invoice # and Date ?";
inline constexpr const char* kInvoiceUpdatesDoneText = "Invoice updates done!";
inline constexpr const char* kInvoicedMeaning = "INVOICED";
inline constexpr const char* kChoiceTitle = "Please make a choice";
inline constexpr const char* kPrintedCorrectlyText =
    "Did All Invoices Print Correctly?\n\nSelect Yes to Update.\n\nSelecting No will leave \nall data "
    "unchanged.";
inline constexpr const char* kAddXNotice = "Put an X in the Invoice # column to Invoice the Waybill";
inline constexpr const char* kInvoiceTitles[] = {"INVOICE", "COPY", "CORRECTED", "DUPLICATE INVOICE",
                                                 "PAST DUE"};

// "Warning - Order# <number> has already been invoiced!"
std::string alreadyInvoicedText(std::string_view orderNumber);
// The message when another desktop holds the work table; `where` is
// "selectbatch", "reprintmultiple" or "reprintbatch".
std::string workTableBusyText(std::string_view where);

}  // namespace vantrel::billing
