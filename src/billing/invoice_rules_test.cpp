// The invoicing rules that read no table: workflows, copies, the invoice
// number an order gives itself, and how multi-HAWB rows share numbers.
#include "billing/invoice_rules.h"

#include <gtest/gtest.h>

namespace vantrel::billing {
namespace {

// The format table checks that only uppercase M, H and B choose a workflow other than single; the
// copies table checks that '0' and a letter both fall back to one copy.
TEST(InvoiceRules, OptionSixChoosesTheWorkflowAndOptionTenTheCopies) {
  struct Case {
    char format;
    InvoiceWorkflow workflow;
  };
  for (Case c : {Case{' ', InvoiceWorkflow::kSingle}, Case{'M', InvoiceWorkflow::kMulti},
                 Case{'H', InvoiceWorkflow::kBatch}, Case{'B', InvoiceWorkflow::kAsk},
                 Case{'Q', InvoiceWorkflow::kSingle}, Case{'m', InvoiceWorkflow::kSingle}}) {
    InvoiceOptions o;
    o.format = c.format;
    EXPECT_EQ(o.workflow(), c.workflow) << "option 6 = '" << c.format << "'";
  }
  for (auto [copies, count] : {std::pair{' ', 1}, std::pair{'A', 1}, std::pair{'0', 1}, std::pair{'1', 1},
                               std::pair{'3', 3}, std::pair{'9', 9}}) {
    InvoiceOptions o;
    o.copies = copies;
    EXPECT_EQ(o.copyCount(), count) << "option 10 = '" << copies << "'";
  }
  // The batch note needs both options: format H with accounting type B warns, while the same
  // format with Q does not.
  InvoiceOptions note;
  note.format = 'H';
  note.accountingType = 'B';
  EXPECT_TRUE(note.warnBatchWithReceivables());
  note.accountingType = 'Q';
  EXPECT_FALSE(note.warnBatchWithReceivables());
}

TEST(InvoiceRules, AnOrderNumberBecomesAnInvoiceNumber) {
  struct Case {
    const char* order;
    char accounting;
    const char* single;  // nullptr: not a whole number
    const char* batch;
  };
  // Each case gives the single and the batch result for one order number. "00012" with C shows how
  // they differ: the single rule reads it as the whole number 12, while the batch rule keeps the
  // text. "12-4" has no number form, so only the single rule throws.
  for (Case c : {Case{"AB1234567 ", 'C', "234567", "234567"}, Case{"00012     ", 'C', "12", "00012"},
                 Case{"1234567   ", 'T', "234567", "1234567"}, Case{"1234567   ", 'Q', "1234567", "1234567"},
                 Case{"  100211  ", ' ', "100211", "100211"}, Case{"AB1234567 ", 'Q', nullptr, "AB1234567"},
                 Case{"12-4      ", 'C', nullptr, "12-4"}}) {
    if (c.single)
      EXPECT_EQ(orderInvoiceNumber(c.order, c.accounting), c.single) << c.order << " / " << c.accounting;
    else
      EXPECT_THROW(orderInvoiceNumber(c.order, c.accounting), InvoiceNumberError) << c.order;
    EXPECT_EQ(batchOrderInvoiceNumber(c.order, c.accounting), c.batch) << c.order << " / " << c.accounting;
  }
  // The error text quotes the input as it was passed, before any trimming.
  try {
    parseInvoiceNumber("12a");
    FAIL() << "12a read as a number";
  } catch (const InvoiceNumberError& e) {
    EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
  }
  // Blanks around the digits are trimmed before the text is read.
  EXPECT_EQ(parseInvoiceNumber(" 5001 "), 5001);
}

TEST(InvoiceRules, MultiInvoiceRowsOfOneCustomerShareANumber) {
  EXPECT_EQ(multiInvoiceNumbers({"A", "A", "B"}, 41), (std::vector<int64_t>{41, 41, 42}));
  // Only adjacent rows are compared, so customer A coming back after B gets a third number.
  EXPECT_EQ(multiInvoiceNumbers({"A", "B", "A"}, 1), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_TRUE(multiInvoiceNumbers({}, 7).empty());
  // The cell is trimmed before it is compared, so " X " counts, but "XX" and an empty cell do not.
  for (auto [cell, kept] : {std::pair{"X", true}, std::pair{"x", true}, std::pair{" X ", true},
                            std::pair{"Y", false}, std::pair{"XX", false}, std::pair{"", false}})
    EXPECT_EQ(batchRowFlagged(cell), kept) << "'" << cell << "'";
}

}  // namespace
}  // namespace vantrel::billing
