// The shipped invoice layouts over a small folder: the single invoice on
// the orders themselves, the batch, multi-order and division invoices on
// the invoice work table put in place of the orders, as the invoicing
// requests run them; each rendered to PDF and read back with pdftotext.
#include <gtest/gtest.h>

#include <QString>
#include <regex>

#include "billing/invoice_work_table.h"
#include "documents/formula.h"
#include "documents/report_job.h"
#include "documents/report_output.h"
#include "documents/report_request.h"
#include "testing/child_process.h"
#include "testing/data_folder_test.h"

namespace vantrel::billing {
namespace {

using documents::formulaLiteral;
using engine::Date;
using engine::Value;

// The date every invoiced order and flagged row gets; the due dates below are counted from it.
const Date kInvoiceDate = Date::fromYmd(2026, 11, 30);

class InvoiceLayoutsTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // C100 bills at its own name and address (BILL_NAME "SAME"), NET 30; C200 has a separate
    // bill-to address and DUE ON RECEIPT.
    addRow("CUSTOMER", {{"CUST_NUM", Value("C100")},
                        {"NAME", Value("ACME PRECISION PARTS")},
                        {"ATTENTION", Value("ACCOUNTS PAYABLE")},
                        {"ADDRESS", Value("100 MAIN STREET")},
                        {"CITY_ST", Value("NEW YORK")},
                        {"STATE", Value("NY")},
                        {"ZIP", Value("10001")},
                        {"BILL_NAME", Value("SAME")},
                        {"TERMS", Value("NET 30")}});
    // Billed at its own bill-to address, payable on receipt.
    addRow("CUSTOMER", {{"CUST_NUM", Value("C200")},
                        {"NAME", Value("O'BRIEN CATERING SUPPLY")},
                        {"ADDRESS", Value("9 DOCK ROAD")},
                        {"CITY_ST", Value("NEWARK")},
                        {"STATE", Value("NJ")},
                        {"BILL_NAME", Value("O'BRIEN HOLDINGS")},
                        {"BILL_STR", Value("PO BOX 77")},
                        {"BILL_CITY", Value("HOBOKEN")},
                        {"BILL_STATE", Value("NJ")},
                        {"BILL_ZIP", Value("07030")},
                        {"TERMS", Value("DUE ON RECEIPT")}});
    // 120.00 + 35.00 + 15.00 + 22.50 = 192.50, the INV_AMT given.
    order("1001", "C100",
          {{"SCALE_AF", Value("Z3")},
           {"WRATE_AF", Value(120.0)},
           {"DESC_PU", Value("PICKUP")},
           {"WRATE_PU", Value(35.0)},
           {"DESC_DEL", Value("DELIVERY")},  // no delivery charge: not printed
           {"DESC_MISC", Value("FUEL SURCHARGE")},
           {"WRATE_MISC", Value(15.0)},
           {"DESC_MIS2", Value("LIFTGATE")},
           {"WRATE_MIS2", Value(22.5)},
           {"INV_AMT", Value(192.5)},
           {"PO_NUM", Value("PO-7781")}});
    // 80.00 + 40.00 + 5.25 valuation = 125.25.
    order("1002", "C100",
          {{"WRATE_AF", Value(80.0)},
           {"DESC_DEL", Value("DELIVERY")},
           {"WRATE_DEL", Value(40.0)},
           {"DEC_VALUE", Value(2500.0)},
           {"WRATE_VAL", Value(5.25)},
           {"INV_AMT", Value(125.25)}});
    // 300.00 freight + 10.00 C.O.D. fee = 310.00.
    order("1003", "C200", {{"WRATE_AF", Value(300.0)}, {"COD_FEE", Value(10.0)}, {"INV_AMT", Value(310.0)}});
    // Never invoiced or flagged in any test, so 999.99 and NOT-ME on a page mean an unselected
    // order was printed.
    order("1004", "C100",
          {{"WRATE_AF", Value(999.99)}, {"INV_AMT", Value(999.99)}, {"PO_NUM", Value("NOT-ME")}});
  }

  void order(const std::string& number, const char* customer, const testing::Fields& charges) {
    // The fields every order shares; `charges` are appended after them.
    testing::Fields f{{"ORDER_NUM", Value(number)},
                      {"CUST_NUM", Value(customer)},
                      {"ORDER_DATE", Value(Date::fromYmd(2026, 11, 20))},
                      {"ORIGIN", Value("JFK")},
                      {"DEST", Value("LAX")},
                      {"CNF_PIECES", Value(3)},
                      {"CNF_WEIGHT", Value(125.0)},
                      {"CRG_WEIGHT", Value(140.0)},
                      {"CNF_UNIT", Value("LB")},
                      {"PIK_NAME", Value("SHIPPER OF " + number)},
                      {"PIK_CITY", Value("QUEENS")},
                      {"PIK_STATE", Value("NY")},
                      {"DEL_NAME", Value("CONSIGNEE OF " + number)},
                      {"DEL_CITY", Value("LOS ANGELES")},
                      {"DEL_STATE", Value("CA")}};
    f.insert(f.end(), charges.begin(), charges.end());
    addRow("HAWB", f);
  }

  // Marks an order invoiced, as the single invoice does before it prints.
  void invoiceOrder(const std::string& number, const std::string& invoice) {
    // Single invoices print straight from HAWB, so the order itself must carry the invoice number
    // and date.
    auto hawb = storedOrder(number);
    hawb->edit();
    hawb->setString("INV_NUMC", invoice);
    hawb->setDate("INV_DATE", kInvoiceDate);
    hawb->post();
  }

  // Copies each order into the work table with its invoice number (blank:
  // not flagged) and the run's date, plus the given fields.
  void fillWorkTable(InvoiceWorkTable& work,
                     const std::vector<std::tuple<std::string, std::string, testing::Fields>>& rows) {
    for (const auto& [number, invoice, more] : rows) {
      // addCopyOf leaves the work table on the new copy, which the following edit changes.
      work.addCopyOf(*storedOrder(number));
      work.rows().edit();
      work.rows().setString("INV_NUMC", invoice);
      // A blank invoice number marks an unflagged row and gets no date either.
      if (!invoice.empty()) work.rows().setDate("INV_DATE", kInvoiceDate);
      testing::setFields(work.rows(), more);
      work.rows().post();
    }
  }

  // The request every invoice run makes; `workTable` replaces the orders.
  documents::ReportRequest request(const std::string& file, const std::string& lookupText,
                                   const std::string& workTable = {}) {
    documents::ReportRequest r;
    r.windowTitle = "INVOICE - " + file;
    r.reportTitle = "INVOICE";
    r.reportFile = file;
    // Every value but LookupText is quoted by formulaLiteral; `lookupText` is formula source as
    // given, so callers pass text such as "''" or a Chr(13) expression.
    r.formulaNames = {"CO_NAME", "CO_STREET", "CO_CITY", "CO_STATE", "CO_PHONE", "LookupText"};
    r.formulaValues = {formulaLiteral("HARBORLINE AIR FREIGHT INC"),
                       formulaLiteral("1 CARGO CITY DRIVE"),
                       formulaLiteral("JAMAICA"),
                       formulaLiteral("NY 11430"),
                       formulaLiteral("(718) 555-0140"),
                       lookupText};
    // The work table's path stands in place of the orders for the batch, multi and division
    // layouts.
    if (!workTable.empty()) r.tableNames = {workTable};
    return r;
  }

  // The text of each page of the rendered PDF.
  std::vector<std::string> render(const documents::ReportRequest& r) {
    documents::PreparedReport prepared =
        documents::prepareReport(r, {m_dir.path(), testing::builtProgram("")});
    documents::ReportJob job(prepared.definition, prepared.options);
    const std::string pdf = m_dir.file("invoice.pdf");
    const int pages =
        documents::writePdf(job, QString::fromStdString(pdf), QString::fromStdString(r.windowTitle));
    // pdftotext ends each page with a form feed; splitting at them yields one string per page and
    // drops whatever follows the last one.
    testing::ProcessResult text = testing::runProcess("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t end = text.out.find('\f'); end != std::string::npos; end = text.out.find('\f', at)) {
      out.push_back(text.out.substr(at, end - at));
      at = end + 1;
    }
    // The page count must match what writePdf reported.
    EXPECT_EQ(int(out.size()), pages);
    return out;
  }

  // A label and its value on one line of the page, any blanks between them.
  static bool shows(const std::string& page, const std::string& label, const std::string& value) {
    // The value's $ . ( ) are escaped so "$192.50" matches literally, but the label is used as a
    // regex as it is, hence R"(Freight \(Z3\))" below. A value ending in "\n" ties it to the end
    // of its line.
    return std::regex_search(
        page, std::regex(label + R"([ \t]+)" + std::regex_replace(value, std::regex(R"([$.()])"), R"(\$&)")));
  }

  static void expectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    // Each part is searched after the end of the previous match; a missing part does not move the
    // position, so the later parts are still checked.
    for (const std::string& p : parts) {
      size_t found = text.find(p, at);
      EXPECT_NE(found, std::string::npos) << "'" << p << "' missing or out of order in\n" << text;
      if (found != std::string::npos) at = found + p.size();
    }
  }
};

TEST_F(InvoiceLayoutsTest, SingleInvoiceShowsTheOrderItsNonZeroChargesTotalAndDueDate) {
  invoiceOrder("1001", "50001");
  // Two lines joined by Chr(13), each expected on its own line below the total.
  documents::ReportRequest r =
      request("B_INV.rpt", "\"Terms: NET 30\" + Chr(13) + \"Remit to PO BOX 100\" + Chr(13) + \"\"");
  r.formulaNames.push_back("SvcReqText");
  r.formulaValues.push_back("'Second Day'");
  r.selection = "{Hawb.ORDER_NUM} = " + formulaLiteral("1001      ");
  std::vector<std::string> pages = render(r);
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  expectInOrder(page, {"HARBORLINE AIR FREIGHT INC", "INVOICE", "1 CARGO CITY DRIVE", "JAMAICA, NY 11430",
                       "Phone (718) 555-0140"});
  EXPECT_TRUE(shows(page, "Invoice #", "50001")) << page;
  EXPECT_TRUE(shows(page, "Invoice Date", "11/30/2026")) << page;
  EXPECT_TRUE(shows(page, "Account #", "C100")) << page;
  EXPECT_TRUE(shows(page, "Terms", "NET 30")) << page;
  // NET 30 from 11/30/2026 gives 12/30/2026.
  EXPECT_TRUE(shows(page, "Due Date", "12/30/2026")) << page;
  EXPECT_TRUE(shows(page, "Page", "1\n")) << page;
  expectInOrder(
      page, {"BILL TO", "ACME PRECISION PARTS", "Attn: ACCOUNTS PAYABLE", "100 MAIN STREET", "NEW YORK, NY"});
  EXPECT_TRUE(shows(page, "NEW YORK, NY", "10001")) << page;
  expectInOrder(page, {"1001", "11/20/2026", "Second Day", "PO-7781", "JFK / LAX", "3", "125 lb", "140 lb"});
  expectInOrder(page, {"SHIPPER OF 1001", "CONSIGNEE OF 1001", "QUEENS, NY", "LOS ANGELES, CA"});
  EXPECT_TRUE(shows(page, R"(Freight \(Z3\))", "120.00")) << page;
  EXPECT_TRUE(shows(page, "PICKUP", "35.00")) << page;
  EXPECT_TRUE(shows(page, "FUEL SURCHARGE", "15.00")) << page;
  EXPECT_TRUE(shows(page, "LIFTGATE", "22.50")) << page;
  EXPECT_TRUE(shows(page, "Total", "$192.50")) << page;
  // DELIVERY has a description but no rate, 1001 has no valuation or C.O.D. fee, and 1004 is
  // outside the selection.
  for (const char* absent : {"DELIVERY", "Valuation", "C.O.D.", "1004", "999.99"})
    EXPECT_EQ(page.find(absent), std::string::npos) << absent << " in\n" << page;
  // The invoice texts, a line each, below the total.
  expectInOrder(page, {"$192.50", "Terms: NET 30\n", "Remit to PO BOX 100"});
}

// C200's own bill-to name and address are printed instead of its NAME and ADDRESS, and terms
// without a day count show "On receipt" as the due date.
TEST_F(InvoiceLayoutsTest, BillToAddressAndTermsWithoutDaysAreDueOnReceipt) {
  invoiceOrder("1003", "50003");
  documents::ReportRequest r = request("B_INV.rpt", "\"\"");
  r.selection = "{Hawb.ORDER_NUM} = " + formulaLiteral("1003      ");
  std::vector<std::string> pages = render(r);
  ASSERT_EQ(pages.size(), 1u);
  expectInOrder(pages[0], {"BILL TO", "O'BRIEN HOLDINGS", "PO BOX 77", "HOBOKEN, NJ"});
  EXPECT_TRUE(shows(pages[0], "HOBOKEN, NJ", "07030")) << pages[0];
  EXPECT_EQ(pages[0].find("O'BRIEN CATERING"), std::string::npos);
  EXPECT_EQ(pages[0].find("9 DOCK ROAD"), std::string::npos);
  EXPECT_TRUE(shows(pages[0], "Due Date", "On receipt")) << pages[0];
  EXPECT_TRUE(shows(pages[0], "Freight", "300.00")) << pages[0];
  EXPECT_TRUE(shows(pages[0], "C.O.D. fee", "10.00")) << pages[0];
  EXPECT_TRUE(shows(pages[0], "Total", "$310.00")) << pages[0];
}

// One page per flagged row, so two: 1004's blank row gets none. DEL_DRIVER gives each page its
// service text.
TEST_F(InvoiceLayoutsTest, BatchInvoicesOnePerOrderUnderTheChosenTitle) {
  InvoiceWorkTable work(*m_db);
  fillWorkTable(work, {{"1001", "50001", {{"DEL_DRIVER", Value("Next Day")}}},
                       {"1003", "50002", {{"DEL_DRIVER", Value("Same Day")}}},
                       {"1004", "", {}}});
  documents::ReportRequest r =
      request("B_INV2.rpt", formulaLiteral(" Thank you for your business.", documents::QuoteStyle::kSingle),
              work.path());
  // The chosen title replaces INVOICE on every page.
  r.reportTitle = "PAST DUE";
  std::vector<std::string> pages = render(r);
  ASSERT_EQ(pages.size(), 2u);
  struct Expected {
    const char* invoice;
    const char* customer;
    const char* service;
    const char* total;
    const char* due;
  };
  const Expected expected[] = {{"50001", "ACME PRECISION PARTS", "Next Day", "$192.50", "12/30/2026"},
                               {"50002", "O'BRIEN HOLDINGS", "Same Day", "$310.00", "On receipt"}};
  for (size_t i = 0; i < 2; ++i) {
    const std::string& page = pages[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.invoice);
    EXPECT_NE(page.find("PAST DUE"), std::string::npos);
    // The "\n" matches a line that is INVOICE alone, the title, not the word inside other text.
    EXPECT_EQ(page.find("INVOICE\n"), std::string::npos);
    EXPECT_TRUE(shows(page, "Invoice #", e.invoice)) << page;
    EXPECT_TRUE(shows(page, "Due Date", e.due)) << page;
    // The page count starts again at 1 for each invoice.
    EXPECT_TRUE(shows(page, "Page", "1")) << page;
    EXPECT_TRUE(shows(page, "Total", e.total)) << page;
    expectInOrder(page, {e.customer, e.service, "Total", "Thank you for your business."});
  }
  for (const std::string& page : pages) EXPECT_EQ(page.find("999.99"), std::string::npos) << page;
}

// Rows are grouped by invoice number: 1001 and 1002 share 50001 on one page, and 1003 has 50002 on
// the next; 192.50 + 125.25 = 317.75.
TEST_F(InvoiceLayoutsTest, MultiInvoiceListsEachCustomersOrdersOnItsOwnPages) {
  // The orders themselves are not invoiced yet: only the work table knows the numbers.
  InvoiceWorkTable work(*m_db);
  fillWorkTable(work,
                {{"1001", "50001", {}}, {"1002", "50001", {}}, {"1003", "50002", {}}, {"1004", "", {}}});
  std::vector<std::string> pages = render(
      request("B_INV3.rpt", formulaLiteral(" Please remit to PO BOX 100.", documents::QuoteStyle::kSingle),
              work.path()));
  ASSERT_EQ(pages.size(), 2u);

  const std::string& acme = pages[0];
  EXPECT_TRUE(shows(acme, "Invoice #", "50001")) << acme;
  EXPECT_TRUE(shows(acme, "Due Date", "12/30/2026")) << acme;
  EXPECT_TRUE(shows(acme, "Page", "1")) << acme;
  // Each order's line with its charges beside it and its amount.
  expectInOrder(acme, {"ACME PRECISION PARTS",
                       "1001",
                       "11/20/2026",
                       "JFK / LAX",
                       "PO-7781",
                       "3 / 125 lb",
                       "Freight (Z3)",
                       "120.00",
                       "192.50",
                       "PICKUP",
                       "FUEL SURCHARGE",
                       "LIFTGATE",
                       "1002",
                       "Freight",
                       "80.00",
                       "125.25",
                       "DELIVERY",
                       "Valuation",
                       "2 orders",
                       "Total",
                       "$317.75",
                       "Please remit to PO BOX 100."});
  // Each charge must stand beside its own amount on one line, not just somewhere on the page.
  for (auto [charge, amount] : {std::pair{"PICKUP", "35.00"},
                                {"FUEL SURCHARGE", "15.00"},
                                {"LIFTGATE", "22.50"},
                                {"DELIVERY", "40.00"},
                                {"Valuation", "5.25"}})
    EXPECT_TRUE(shows(acme, charge, amount)) << charge << " beside " << amount << " in\n" << acme;
  // The multi layout prints origin and destination as "From:" and "To:" lines, with city and state
  // separated by a blank.
  expectInOrder(acme, {"From: SHIPPER OF 1001, QUEENS NY", "To: CONSIGNEE OF 1001, LOS ANGELES CA"});

  const std::string& obrien = pages[1];
  EXPECT_TRUE(shows(obrien, "Invoice #", "50002")) << obrien;
  EXPECT_TRUE(shows(obrien, "Due Date", "On receipt")) << obrien;
  expectInOrder(obrien, {"O'BRIEN HOLDINGS", "1003", "Freight", "300.00", "310.00", "C.O.D. fee", "10.00",
                         "1 order", "Total", "$310.00"});
  for (const char* other : {"1001", "1002", "ACME"})
    EXPECT_EQ(obrien.find(other), std::string::npos) << other;
  for (const std::string& page : pages) {
    EXPECT_EQ(page.find("NOT-ME"), std::string::npos) << page;
    EXPECT_EQ(page.find("999.99"), std::string::npos) << page;
  }
}

// Rows of invoice 50001 are grouped by FREIGHTNO, Air Freight before Trucking; the subtotals
// 125.25 + 192.50 make the 317.75 total.
TEST_F(InvoiceLayoutsTest, DivisionInvoiceSubtotalsEachDivision) {
  InvoiceWorkTable work(*m_db);
  fillWorkTable(work, {{"1001", "50001", {{"FREIGHTNO", Value("Trucking")}}},
                       {"1002", "50001", {{"FREIGHTNO", Value("Air Freight")}}},
                       {"1004", "", {{"FREIGHTNO", Value("Air Freight")}}}});
  std::vector<std::string> pages = render(request("B_INVD.rpt", "''", work.path()));
  ASSERT_EQ(pages.size(), 1u);
  expectInOrder(pages[0],
                {"Invoice #", "50001", "Division: Air Freight", "1002", "125.25", "1 order in Air Freight",
                 "Subtotal", "$125.25", "Division: Trucking", "1001", "192.50", "1 order in Trucking",
                 "Subtotal", "$192.50", "2 orders", "Total", "$317.75"});
  EXPECT_EQ(pages[0].find("999.99"), std::string::npos);
}

TEST_F(InvoiceLayoutsTest, LongInvoiceContinuesWithItsHeaderAndPagesCountedPerInvoice) {
  InvoiceWorkTable work(*m_db);
  // Sixteen orders of 100.00 to 115.00: more than one page holds.
  std::vector<std::tuple<std::string, std::string, testing::Fields>> rows;
  // Orders 2001..2016 with freight 100.00..115.00, all on invoice 50002.
  for (int i = 0; i < 16; ++i) {
    const std::string number = std::to_string(2001 + i);
    order(number, "C100", {{"WRATE_AF", Value(100.0 + i)}, {"INV_AMT", Value(100.0 + i)}});
    rows.push_back({number, "50002", {}});
  }
  // Added last yet printed first: pages follow invoice numbers, so 50001 fills page 1.
  rows.push_back({"1003", "50001", {}});
  fillWorkTable(work, rows);
  std::vector<std::string> pages = render(request("B_INV3.rpt", "''", work.path()));
  // 50001 takes one page and 50002's sixteen orders spill over two, counted 1 and 2 within that
  // invoice.
  ASSERT_EQ(pages.size(), 3u);
  const char* invoices[] = {"50001", "50002", "50002"};
  const char* pageInInvoice[] = {"1", "1", "2"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(shows(pages[i], "Invoice #", invoices[i])) << pages[i];
    EXPECT_TRUE(shows(pages[i], "Page", std::string(pageInInvoice[i]) + "\n")) << pages[i];
    EXPECT_NE(pages[i].find("Order #"), std::string::npos);  // the column headings on every page
  }
  expectInOrder(pages[0], {"1003", "1 order", "Total", "$310.00"});
  // The total prints only on an invoice's last page.
  EXPECT_EQ(pages[1].find("Total"), std::string::npos);
  // 16 × 100.00 + (0 + 1 + … + 15) = 1,600.00 + 120.00 = 1,720.00.
  expectInOrder(pages[2], {"2016", "16 orders", "Total", "$1,720.00"});
}

}  // namespace
}  // namespace vantrel::billing
