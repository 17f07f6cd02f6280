// The requests of the receivables reports: the cash receipts journal, the
// aging of open invoices, the customer ledgers and balances, and the
// journal entry summary. Every typed value reaches a selection or formula
// as a formula literal or date. Thread safety: plain functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "billing/receivables.h"
#include "documents/report_request.h"

namespace vantrel::billing {

// Cash Receipt Journal (always the shipped layout): the payments dated in
// the period, sorted by customer or by payment reference.
documents::ReportRequest cashJournalRequest(std::string_view company, Period period, bool byCustomer);

struct AgingCriteria {
  engine::Date asOf;
  CustomerRange customers;
  bool detail = true;          // invoice lines shown; else one total line per customer
  bool withNoBalance = false;  // also invoices with nothing open
};

// Aging Report (always the shipped layout).
documents::ReportRequest agingRequest(std::string_view company, const AgingCriteria& criteria);

enum class LedgerKind { kLedgers, kBalances };

// Customer Ledger Report: invoices dated in the period for the customer
// range; a non-empty `office` keeps only that office's orders.
documents::ReportRequest ledgerRequest(const documents::ReportFolders& folders, std::string_view company,
                                       LedgerKind kind, Period period, const CustomerRange& customers,
                                       std::string_view office);

// Journal Entry Report for the period; `cashReceived` is given when the
// report includes cash receipts.
documents::ReportRequest journalEntryRequest(const documents::ReportFolders& folders,
                                             std::string_view company, Period period,
                                             std::optional<double> cashReceived);

}  // namespace vantrel::billing
