/*
 * Implements the invoicing rules that read no table: it turns option characters into a workflow
 * and a copy count, turns an order number or typed text into an invoice number, numbers multi-HAWB
 * rows and builds the warning texts. orderInvoiceNumber trims and may shorten the order number,
 * then goes through parseInvoiceNumber, so both raise the same InvoiceNumberError for text that is
 * not a whole number.
 */
#include "billing/invoice_rules.h"

#include <cctype>
#include <charconv>

#include "engine/text.h"

namespace vantrel::billing {
namespace {

// Keeps the last count characters, or the whole text when it is not longer: "AB1234567" with 6
// gives "234567", while "00012" stays "00012".
std::string_view lastCharacters(std::string_view text, size_t count) {
  return text.size() > count ? text.substr(text.size() - count) : text;
}

}  // namespace

InvoiceOptions InvoiceOptions::from(const db::OptionString& options) {
  InvoiceOptions o;
  o.counterAssigns = options.yes(db::kOptInvoiceCounter);
  o.format = options.at(db::kOptInvoiceFormat);
  o.divisions = options.yes(db::kOptDivisions);
  o.copies = options.at(db::kOptInvoiceCopies);
  o.accountingType = options.at(db::kOptAccountingType);
  return o;
}

InvoiceWorkflow InvoiceOptions::workflow() const {
  // Any other character, including a blank or a lowercase 'm', falls through to the single
  // workflow.
  switch (format) {
    case 'M':
      return InvoiceWorkflow::kMulti;
    case 'H':
      return InvoiceWorkflow::kBatch;
    case 'B':
      return InvoiceWorkflow::kAsk;
    default:
      return InvoiceWorkflow::kSingle;
  }
}

int InvoiceOptions::copyCount() const {
  // Zero copies would print nothing and still ask whether all printed.
  return copies >= '1' && copies <= '9' ? copies - '0' : 1;
}

int64_t parseInvoiceNumber(std::string_view text) {
  const std::string_view trimmed = engine::trimmedView(text);
  int64_t value = 0;
  const char* begin = trimmed.data();
  const char* end = trimmed.data() + trimmed.size();
  // from_chars does not accept a leading '+', so one is skipped here; a leading '-' is read as a
  // negative value, and a lone "+" leaves nothing to read and throws.
  if (begin != end && (*begin == '+')) ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The ptr != end test rejects trailing text such as "12a", and the empty test rejects blank
  // input; the message quotes the untrimmed text.
  if (trimmed.empty() || ec != std::errc() || ptr != end)
    throw InvoiceNumberError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

std::string orderInvoiceNumber(std::string_view orderNumber, char accountingType) {
  std::string_view number = engine::trimmedView(orderNumber);
  if (accountingType == 'C' || accountingType == 'T') number = lastCharacters(number, 6);
  return std::to_string(parseInvoiceNumber(number));
}

std::string batchOrderInvoiceNumber(std::string_view orderNumber, char accountingType) {
  std::string_view number = engine::trimmedView(orderNumber);
  if (accountingType == 'C') number = lastCharacters(number, 6);
  return std::string(number);
}

std::vector<int64_t> multiInvoiceNumbers(const std::vector<std::string>& customers, int64_t first) {
  std::vector<int64_t> numbers;
  numbers.reserve(customers.size());
  int64_t number = first;
  for (size_t i = 0; i < customers.size(); ++i) {
    // Only the previous row is compared, so customers A, B, A starting from 1 give 1, 2, 3: a
    // customer that comes back after another gets a new number.
    if (i > 0 && customers[i] != customers[i - 1]) ++number;
    numbers.push_back(number);
  }
  return numbers;
}

bool batchRowFlagged(std::string_view cell) {
  const std::string_view t = engine::trimmedView(cell);
  return t == "X" || t == "x";
}

std::string alreadyInvoicedText(std::string_view orderNumber) {
  return "Warning - Order# " + std::string(orderNumber) + " has already been invoiced!";
}

std::string workTableBusyText(std::string_view where) {
  if (where == "reprintbatch")
    return "WARNING...PLEASE MAKE SURE NOBODY ELSE IS  DOING INVOICES AND TRY AGAIN. [reprintbatch]";
  return "CANNOT LOCK FILE...PLEASE MAKE SURE NOBODY  ELSE IS DOING INVOICES AND TRY AGAIN. [" +
         std::string(where) + "]";
}

}  // namespace vantrel::billing
