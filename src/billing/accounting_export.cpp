#include "billing/accounting_export.h"

#include <charconv>
#include <chrono>
#include <thread>

#include "engine/error.h"
#include "engine/money.h"
#include "engine/text.h"
#include "ui/field_text.h"

namespace vantrel::billing {
namespace {

using engine::trimmed;

// dueDays falls back to this when the terms do not start with NET and a number.
constexpr int kDefaultDueDays = 30;
constexpr int kBalanceLine = 8;  // the line that takes up a difference
// lockOrder makes up to 10 tries, 50 ms apart, giving up after about half a second.
constexpr int kLockAttempts = 10;
constexpr auto kLockPause = std::chrono::milliseconds(50);

// The order's amount field of each income line (line 9 has none).
constexpr std::array<const char*, kIncomeLines> kChargeFields = {
    "WRATE_AF",   "WRATE_PU",   "WRATE_DEL",  "WRATE_VAL", "WRATE_MISC",
    "WRATE_MIS2", "WRATE_MIS3", "WRATE_MIS4", nullptr,     "COD_FEE"};

// A fixed description, or the order's description field (prefixed "@").
constexpr std::array<const char*, kIncomeLines> kLineDescriptions = {
    "Freight Charge", "@DESC_PU",   "@DESC_DEL",  "Declare Value", "@DESC_MISC",
    "@DESC_MIS2",     "@DESC_MIS3", "@DESC_MIS4", nullptr,         "C.O.D. Charge"};

// For example, lineField("INCOME", 8) gives "INCOME8".
std::string lineField(const char* stem, int line) { return stem + std::to_string(line); }

std::string lineDescription(const engine::Cursor& order, int index) {
  const char* source = kLineDescriptions[static_cast<size_t>(index)];
  if (!source) return {};
  if (source[0] == '@') return trimmed(order.asString(source + 1));
  return source;
}

// One invoice being condensed from its orders.
struct InvoiceRecord {
  std::string number;
  double amount = 0;
  std::array<double, kIncomeLines> income{};
};

// Writes only the header and the per-line accounts and descriptions; finishInvoice fills in the
// amounts. With customerByName, CUST_NUM holds the customer's trimmed NAME instead of the order's
// number, and with pickupDateAsInvoiceDate the pickup date becomes the invoice date.
void fillHeader(engine::Cursor& qbookar, const engine::Cursor& order, const engine::Cursor& customer,
                const AccountSetup& setup, const ExtractionOptions& options) {
  qbookar.setString("CUST_NUM", options.customerByName ? trimmed(customer.asString("NAME"))
                                                       : trimmed(order.asString("CUST_NUM")));
  qbookar.setString("INV_NUM", trimmed(order.asString("INV_NUMC")));
  qbookar.setDate("INV_DATE",
                  options.pickupDateAsInvoiceDate ? order.asDate("PIK_DATE") : order.asDate("INV_DATE"));
  qbookar.setString("PO_NUM", trimmed(order.asString("PO_NUM")));
  qbookar.setDate("SHIP_DATE", order.asDate("PIK_DATE"));
  qbookar.setString("SHIP_VIA", trimmed(order.asString("AIR_TRUCK")));
  qbookar.setString("DESCRIP", "Freight Charge");
  qbookar.setString("NAME", trimmed(customer.asString("BILL_NAME")));
  qbookar.setString("ADDRESS_1", trimmed(customer.asString("BILL_STR")));
  qbookar.setString("ADDRESS_2", trimmed(customer.asString("BILL_OTHER")));
  qbookar.setString("CITY", trimmed(customer.asString("BILL_CITY")));
  qbookar.setString("STATE", trimmed(customer.asString("BILL_STATE")));
  qbookar.setString("ZIP", trimmed(customer.asString("BILL_ZIP")));
  qbookar.setString("COUNTRY", trimmed(customer.asString("BILL_CTRY")));
  qbookar.setString("PHONE", trimmed(customer.asString("PHONE")));
  qbookar.setString("FAX", trimmed(customer.asString("FAX")));
  for (int line = 1; line <= kIncomeLines; ++line) {
    qbookar.setString(lineField("ACCOUNT", line), incomeAccount(setup, line));
    qbookar.setString(lineField("DESC_INC", line), lineDescription(order, line - 1));
  }
}

// The invoice's difference against its lines, rounded to cents.
double imbalance(const engine::Cursor& qbookar) {
  // Example: an INV_AMT of 100.00, incomes summing to 95.00, FRT_AMT of 3.00 and SALESTAX of 1.50
  // give 0.50.
  double difference = qbookar.asFloat("INV_AMT");
  for (int line = 1; line <= kIncomeLines; ++line) difference -= qbookar.asFloat(lineField("INCOME", line));
  difference -= qbookar.asFloat("FRT_AMT") + qbookar.asFloat("SALESTAX");
  // Rounding to cents keeps floating-point residue from counting as a difference.
  return engine::roundMoney(difference, 2);
}

std::string balanceFixText(const std::string& invoice, double difference) {
  return "Error - Double check invoice # " + invoice + "\rLine Items do not break down properly.\roff by $ " +
         ui::formatMoney(difference) + "\rCorrected to Income Account 8";
}

// Writes the sums into the record and posts it; returns the balance fix
// message, empty when the lines added up.
std::string finishInvoice(engine::Cursor& qbookar, const InvoiceRecord& invoice) {
  qbookar.setFloat("INV_AMT", invoice.amount);
  for (int line = 1; line <= kIncomeLines; ++line)
    qbookar.setFloat(lineField("INCOME", line), invoice.income[static_cast<size_t>(line - 1)]);
  std::string note;
  const double difference = imbalance(qbookar);
  if (difference != 0) {
    const std::string field = lineField("INCOME", kBalanceLine);
    qbookar.setFloat(field, engine::roundMoney(qbookar.asFloat(field) + difference, 2));
    note = balanceFixText(invoice.number, difference);
  }
  qbookar.post();
  return note;
}

std::string stopText(const std::string& orderNum, const std::string& problem) {
  return "Order# " + orderNum + " " + problem + "\r\rPlease fix this before continue exporting";
}

// Returns true with the record in edit on the first tryEdit that succeeds, or false after the last
// pause.
bool lockOrder(engine::Cursor& order) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (order.tryEdit()) return true;
    std::this_thread::sleep_for(kLockPause);
  }
  return false;
}

}  // namespace

AccountingPackage accountingPackage(std::string_view acctgType) {
  // The text is trimmed and upper-cased, so spaces and letter case do not matter. Any other text,
  // empty included, gives kQuickBooks.
  const std::string type = engine::asciiUpper(trimmed(acctgType));
  if (type == "PEACHTREE") return AccountingPackage::kPeachtree;
  if (type == "MYOB") return AccountingPackage::kMyob;
  return AccountingPackage::kQuickBooks;
}

// Makes sure the first QBOOKARD record exists and has TERMS. An empty table gets a new record, a
// record with blank TERMS is edited, and anything else is left unwritten.
void prepareAccountSetup(engine::Cursor& qbookard) {
  qbookard.first();
  if (!qbookard.hasRecord()) {
    qbookard.append();
  } else if (qbookard.isEmpty("TERMS")) {
    qbookard.edit();
  } else {
    return;
  }
  try {
    if (qbookard.isEmpty("TERMS")) qbookard.setString("TERMS", kDefaultTerms);
    qbookard.post();
  } catch (...) {
    qbookard.cancel();
    throw;
  }
}

AccountSetup readAccountSetup(const engine::Cursor& qbookard) {
  AccountSetup setup;
  setup.arAccount = trimmed(qbookard.asString("AR_ACT"));
  setup.incomeAccounts[0] = trimmed(qbookard.asString("INC_ACT"));
  for (int line = 2; line <= 8; ++line)
    setup.incomeAccounts[static_cast<size_t>(line - 1)] =
        trimmed(qbookard.asString(lineField("INC_ACT", line)));
  setup.codFeeAccount = trimmed(qbookard.asString("INC_ACT10"));
  setup.terms = trimmed(qbookard.asString("TERMS"));
  setup.file = trimmed(qbookard.asString("TXT_FILE"));
  setup.package = trimmed(qbookard.asString("ACCTG_TYPE"));
  return setup;
}

// The table is opened read-only. An empty table or blank terms still yields kDefaultTerms, whereas
// readAccountSetup returns TERMS as stored.
AccountSetup storedAccountSetup(engine::Database& database) {
  auto qbookard = database.open("QBOOKARD", {.readOnly = true});
  qbookard->first();
  AccountSetup setup = qbookard->hasRecord() ? readAccountSetup(*qbookard) : AccountSetup{};
  if (setup.terms.empty()) setup.terms = kDefaultTerms;
  return setup;
}

std::string incomeAccount(const AccountSetup& setup, int line) {
  if (line == 9) return {};
  if (line == 10) return setup.codFeeAccount;
  const std::string& own = setup.incomeAccounts[static_cast<size_t>(line - 1)];
  return own.empty() ? setup.incomeAccounts[0] : own;
}

// Only "NET" followed by a number within the next three characters counts. "Net 15" gives 15, "NET
// 45 days" reads " 45" and gives 45, and "NET1000" reads "100". "NET" alone and "2% 10 NET 30"
// both give 30.
int dueDays(std::string_view terms) {
  const std::string text = trimmed(terms);
  if (text.size() < 3 || engine::asciiUpper(text.substr(0, 3)) != "NET") return kDefaultDueDays;
  const std::string number = trimmed(text.substr(3, 3));
  int days = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), days);
  // Trailing characters, an empty number and an unparsable one all fall back to 30.
  if (error != std::errc() || end != number.data() + number.size() || number.empty()) return kDefaultDueDays;
  return days;
}

Extraction extractInvoices(engine::Database& database, const AccountSetup& setup,
                           const ExtractionOptions& options, const ProgressText& progress) {
  auto say = [&](const std::string& text) {
    if (progress) progress(text);
  };
  Extraction result;
  // The exclusive open and the zap make each run start from an empty QBOOKAR.
  auto qbookar = database.open("QBOOKAR", {.exclusive = true});
  qbookar->zap();
  auto customer = database.open("CUSTOMER", {.readOnly = true});
  customer->setIndex("CUST_NUM");
  auto hawb = database.open("HAWB", {.readOnly = true});
  hawb->setIndex("INV_DATE");
  say("Searching for Invoices...");
  // An open bound is the widest: the empty date sorts below every date.
  const engine::Date to = options.to.isEmpty() ? engine::Date::fromYmd(9999, 12, 31) : options.to;
  // The ? placeholders take from and to in order. Only unexported orders with an invoice number,
  // an invoice date and a nonzero amount inside the range pass.
  hawb->setFilter(
      "NOT EMPTY(INV_NUMC) AND NOT EMPTY(INV_DATE) AND INV_AMT <> 0 AND NOT EXPORTED AND INV_DATE >= ? AND "
      "INV_DATE <= ?",
      {engine::Value(options.from), engine::Value(to)});

  InvoiceRecord invoice;
  invoice.number = "~";  // no invoice number looks like this
  // Whether an appended record is still unposted. It decides whether stop must cancel and whether
  // a last finishInvoice is due.
  bool open = false;
  // Already posted invoices are wiped too, and the result is reset, so the counts and orders of
  // the stopped run are dropped.
  auto stop = [&](std::string problem) {
    if (open) qbookar->cancel();
    qbookar->zap();
    result = Extraction{};
    result.problem = std::move(problem);
    return result;
  };
  for (hawb->first(); !hawb->eof(); hawb->next()) {
    const std::string orderNum = trimmed(hawb->asString("ORDER_NUM"));
    const std::string custNum = trimmed(hawb->asString("CUST_NUM"));
    // Each order is checked before its invoice is touched, so one bad order stops the whole run.
    if (custNum.empty()) return stop(stopText(orderNum, "has blank Customer#!!!"));
    if (!customer->findKey({engine::Value(custNum)}))
      return stop(stopText(orderNum, "has Customer# " + custNum + ", which is not on file!!!"));
    const std::string number = trimmed(hawb->asString("INV_NUMC"));
    // Example: orders with invoices A, A, B post A with both orders' sums when B arrives, then
    // open B.
    if (number != invoice.number) {
      if (open) {
        std::string note = finishInvoice(*qbookar, invoice);
        if (!note.empty()) result.balanceFixes.push_back(std::move(note));
      }
      // Only the number is set here; the amount and income lines start at zero.
      invoice = InvoiceRecord{number};
      qbookar->append();
      open = true;
      ++result.invoices;
      fillHeader(*qbookar, *hawb, *customer, setup, options);
    }
    // Each addition is rounded to cents, so the sums do not drift.
    invoice.amount = engine::roundMoney(invoice.amount + hawb->asFloat("INV_AMT"), 2);
    for (size_t i = 0; i < kIncomeLines; ++i)
      if (kChargeFields[i])
        invoice.income[i] = engine::roundMoney(invoice.income[i] + hawb->asFloat(kChargeFields[i]), 2);
    // ORDER_NUM is kept untrimmed, as markExported's key for findKey, while the invoice number is
    // trimmed.
    result.orders.push_back({hawb->asString("ORDER_NUM"), number});
    say("Processing Invoice# " + number);
  }
  // The last invoice has no following number to close it, so it is finished here.
  if (open) {
    std::string note = finishInvoice(*qbookar, invoice);
    if (!note.empty()) result.balanceFixes.push_back(std::move(note));
  }
  return result;
}

// Keeps the extracted order of the orders, each at most once, and compares every order with every
// written invoice.
std::vector<ExtractedOrder> ordersOfInvoices(const std::vector<ExtractedOrder>& extracted,
                                             const std::vector<std::string>& writtenInvoices) {
  std::vector<ExtractedOrder> orders;
  for (const ExtractedOrder& order : extracted)
    for (const std::string& written : writtenInvoices)
      if (order.invoice == written) {
        orders.push_back(order);
        break;
      }
  return orders;
}

// Orders no longer found are skipped without a trace. Orders still locked after the retries go
// into locked for the caller to report, for example with cannotLockText.
MarkResult markExported(engine::Database& database, const std::vector<ExtractedOrder>& orders, bool exported,
                        const ProgressText& progress) {
  MarkResult result;
  auto hawb = database.open("HAWB");
  hawb->setIndex("ORDER_NUM");
  for (const ExtractedOrder& order : orders) {
    if (!hawb->findKey({engine::Value(order.orderKey)})) continue;
    if (!lockOrder(*hawb)) {
      result.locked.push_back(order.orderKey);
      continue;
    }
    try {
      // The record as it is now: an invoice withdrawn meanwhile is not ours to mark.
      if (trimmed(hawb->asString("INV_NUMC")) != order.invoice) {
        hawb->cancel();
        continue;
      }
      hawb->setBool("EXPORTED", exported);
      hawb->post();
    } catch (...) {
      hawb->cancel();
      throw;
    }
    result.marked.push_back(order);
    if (progress) progress("Invoice# " + order.invoice + " status updated");
  }
  return result;
}

// The key is trimmed here because ExtractedOrder keeps ORDER_NUM untrimmed.
std::string cannotLockText(std::string_view orderKey) {
  return "Cannot Lock Order# " + trimmed(orderKey) + " Please Make Sure Nobody Editing Waybill!";
}

}  // namespace vantrel::billing
