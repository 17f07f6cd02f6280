// The receivables windows on a fresh data folder: payments typed into the
// Invoice Payment grid and what the balances and aging reports then read,
// and the criteria windows' defaults and the requests they run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "billing/windows/aging_report_dialog.h"
#include "billing/windows/cash_journal_dialog.h"
#include "billing/windows/customer_number_box.h"
#include "billing/windows/journal_entry_dialog.h"
#include "billing/windows/ledger_dialog.h"
#include "billing/windows/payments_window.h"
#include "db/current_user.h"
#include "documents/report_runner.h"
#include "engine/text.h"
#include "testing/child_process.h"
#include "testing/data_folder_test.h"
#include "testing/widget_fixture.h"
#include "ui/data_grid.h"
#include "ui/date_box.h"
#include "ui/layout_check.h"

namespace vantrel::billing {
namespace {

using engine::Date;
using testing::Fields;

// Column positions in the payments grid, in the order the caption check below expects: customer,
// order, invoice number, invoice date, invoice amount, amount paid, paid date, paid reference.
enum PaymentColumn { kCustomer, kOrder, kInvoice, kInvoiceDate, kAmount, kPaid, kPaidDate, kReference };

// Every test starts on a fresh data folder holding a company name and two customers: C1 with a
// name and city, and C2 with a name only.
class ReceivablesWindowsTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // The cash journal request later passes this name, quoted, as its first formula value.
    setCompany({{"CO_NAME", "HARBORLINE AIR FREIGHT INC"}});
    addRow("CUSTOMER", {{"CUST_NUM", "C1"}, {"NAME", "ACME PRECISION PARTS"}, {"CITY_ST", "NEW YORK"}});
    addRow("CUSTOMER", {{"CUST_NUM", "C2"}, {"NAME", "BLUE RIVER MEDICAL"}});
    // The runner renders requests from the data folder and reports through m_prompt, which
    // collects the prompts the windows raise.
    m_runner = std::make_unique<documents::ReportRunner>(
        documents::ReportFolders{m_dir.path(), vantrel::testing::builtProgram("")}, m_prompt);
  }

  // Each call opens its own HAWB cursor on the ORDER_NUM index before adding the order, so no
  // cursor is shared with the windows under test.
  void addOrder(const std::string& orderNum, const Fields& fields) {
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    vantrel::testing::addOrder(*hawb, orderNum, fields);
  }

  // Renders the request to out.pdf and expects the job to complete. It then returns the page text
  // from pdftotext -layout, so tests can search it for amounts and invoice numbers. Every call
  // overwrites the same PDF.
  std::string render(const documents::ReportRequest& request) {
    const std::string pdf = m_dir.file("out.pdf");
    EXPECT_EQ(m_runner->runToPdf(request, QString::fromStdString(pdf)), documents::JobState::kCompleted);
    vantrel::testing::ProcessResult r =
        vantrel::testing::runProcess("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    return r.out;
  }

  // Balances report for all of 2026, over the customer range from empty to "ZZZ", which takes in
  // both C1 and C2.
  std::string balances() {
    const Period year{Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 12, 31)};
    return render(ledgerRequest(m_runner->folders(), "HARBORLINE", LedgerKind::kBalances, year,
                                customerRange("", "ZZZ"), ""));
  }

  static bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
  }

  // The grid cell's display text, read through the model rather than the view.
  static QString cell(const ui::DataGrid& grid, int row, int column) {
    return grid.model().data(grid.model().index(row, column)).toString();
  }

  std::unique_ptr<documents::ReportRunner> m_runner;
};

// A, C and D are invoiced and dated: 300 and 100 for C1, 40 for C2. B has an invoice number and
// 999.00 but no invoice date, which keeps it out of both the grid and the balances.
TEST_F(ReceivablesWindowsTest, PaymentsTypedInTheGridReachTheOrdersAndTheReports) {
  addOrder("A", {{"CUST_NUM", "C1"},
                 {"INV_NUMC", "5001"},
                 {"INV_DATE", Date::fromYmd(2026, 5, 2)},
                 {"INV_AMT", 300.00}});
  addOrder("B", {{"CUST_NUM", "C1"}, {"INV_NUMC", "5002"}, {"INV_AMT", 999.00}});  // never dated
  addOrder("C", {{"CUST_NUM", "C2"},
                 {"INV_NUMC", "5003"},
                 {"INV_DATE", Date::fromYmd(2026, 5, 3)},
                 {"INV_AMT", 40.00}});
  addOrder("D", {{"CUST_NUM", "C1"},
                 {"INV_NUMC", "5004"},
                 {"INV_DATE", Date::fromYmd(2026, 5, 4)},
                 {"INV_AMT", 100.00}});
  // 300 + 40 + 100 = 440. B's 999 is not counted because B has no invoice date.
  EXPECT_TRUE(has(balances(), "$440.00"));

  PaymentsWindow window(*m_data, false);
  ASSERT_TRUE(testing::showActive(window));
  ui::DataGrid& grid = *window.grid();
  // Until a customer is chosen, the grid lists nothing.
  EXPECT_EQ(grid.model().rowCount(), 0);
  ASSERT_TRUE(window.chooseCustomer("C1"));
  EXPECT_EQ(window.customerName()->text(), "ACME PRECISION PARTS");
  // Only A and D are listed. B has no invoice date, and C belongs to C2.
  ASSERT_EQ(grid.model().rowCount(), 2);
  EXPECT_EQ(cell(grid, 0, kInvoice), "5001");
  EXPECT_EQ(cell(grid, 1, kInvoice), "5004");
  EXPECT_EQ(cell(grid, 0, kAmount), "300.00");

  const std::vector<QString> captions = {"CUSTOMER#",      "ORDER#",      "INVOICE#",  "INVOICE DATE",
                                         "INVOICE AMOUNT", "AMOUNT PAID", "PAID DATE", "PAID REFERENCE"};
  // With the lock option off, only the invoice date and the three payment columns take typing.
  // Customer, order, invoice number and invoice amount stay read-only.
  for (int c = 0; c < int(captions.size()); ++c) {
    EXPECT_EQ(grid.model().headerData(c, Qt::Horizontal).toString(), captions[size_t(c)]);
    const bool editable = grid.model().flags(grid.model().index(0, c)) & Qt::ItemIsEditable;
    EXPECT_EQ(editable, c == kInvoiceDate || c == kPaid || c == kPaidDate || c == kReference) << c;
  }

  // Text in AMOUNT PAID or a non-date in PAID DATE is refused by the field.
  ui::GridModel& model = grid.model();
  // Both refused entries raise a prompt, which is why two records are counted.
  EXPECT_FALSE(model.setData(model.index(0, kPaid), "lots"));
  EXPECT_FALSE(model.setData(model.index(0, kPaidDate), "13/45/2026"));
  // The prompts are cleared so that anything raised later is not mixed with these two.
  EXPECT_EQ(m_prompt.records().size(), 2u);
  m_prompt.clear();

  // These three edits sit in the row until the grid posts it. Moving to another row does that, on
  // the next key.
  ASSERT_TRUE(model.setData(model.index(0, kPaid), "300"));
  ASSERT_TRUE(model.setData(model.index(0, kPaidDate), "05/20/2026"));
  ASSERT_TRUE(model.setData(model.index(0, kReference), "CHK 77"));
  // Down moves to row 1 (order D), and leaving row 0 writes A's payment into the HAWB record.
  QTest::keyClick(&grid.view(), Qt::Key_Down);  // moving on posts the payment
  auto a = storedOrder("A");
  EXPECT_EQ(a->asFloat("INV_AMT_PD"), 300.00);
  EXPECT_EQ(a->asDate("INV_PD_D"), Date::fromYmd(2026, 5, 20));
  // The reference field is compared trimmed, since the stored text may be padded.
  EXPECT_EQ(engine::trimmed(a->asString("INV_PD_REF")), "CHK 77");

  // A payment still being typed goes in when another customer is chosen,
  // here typed into the box: an unknown number gives way to the one shown.
  ASSERT_TRUE(model.setData(model.index(1, kPaid), "25.5"));
  // The customer box is edited through its line edit. The box accepts lower case: "c2" below
  // selects C2.
  QLineEdit* typed = window.customerBox()->lineEdit();
  typed->setFocus();
  typed->selectAll();
  QTest::keyClicks(typed, "c9");
  // C9 is not a customer, so on leaving the box it falls back to the customer already shown. D's
  // 25.5 is still pending at this point.
  QTest::keyClick(typed, Qt::Key_Tab);
  EXPECT_EQ(window.customerBox()->currentText(), "C1");
  typed->setFocus();
  typed->selectAll();
  QTest::keyClicks(typed, "c2");
  // Return on a known customer switches the grid to it and moves focus into the grid.
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(window.customerName()->text(), "BLUE RIVER MEDICAL");
  EXPECT_TRUE(grid.view().hasFocus());
  // Switching customers posted D's pending 25.50 before the grid was refilled.
  EXPECT_EQ(storedOrder("D")->asFloat("INV_AMT_PD"), 25.50);
  // C2 has one invoiced order, C.
  ASSERT_EQ(grid.model().rowCount(), 1);
  EXPECT_EQ(cell(grid, 0, kInvoice), "5003");

  // And on closing.
  ASSERT_TRUE(model.setData(model.index(0, kPaid), "40"));
  // accept() goes through done(), which posts C's pending 40 before the window closes.
  window.accept();
  EXPECT_EQ(storedOrder("C")->asFloat("INV_AMT_PD"), 40.00);
  // B was never listed, so nothing was ever written to its paid amount.
  EXPECT_EQ(storedOrder("B")->asFloat("INV_AMT_PD"), 0.0);

  // C1: 400 invoiced, 325.50 paid; C2 paid in full.
  const std::string text = balances();
  // C1 owes 300 + 100 − (300 + 25.50) = 74.50, and C2 owes 40 − 40 = 0, so 74.50 is the whole
  // balance.
  EXPECT_TRUE(has(text, "$74.50")) << text;
  // Aging as of 2026-06-01 over all customers.
  const std::string aging =
      render(agingRequest("HARBORLINE", {Date::fromYmd(2026, 6, 1), customerRange("", "ZZZ"), true, false}));
  // D keeps 74.50 open, while A and C are fully paid and drop out of the aging.
  EXPECT_TRUE(has(aging, "5004"));
  EXPECT_FALSE(has(aging, "5001"));
  EXPECT_FALSE(has(aging, "5003"));
  // The numbered but undated order is open money too: aged as current.
  EXPECT_TRUE(has(aging, "5002"));
  // The total is D's 74.50 plus B's 999.00, which comes to 1,073.50.
  EXPECT_TRUE(has(aging, "$1,073.50")) << aging;
}

// The case table covers both option values at full access and satellite levels, plus read-only.
// The invoice date is editable only when the option is off and the level is not read-only. Every
// case, read-only included, keeps the payment columns editable.
TEST_F(ReceivablesWindowsTest, TheInvoicedOrderLockHoldsTheInvoiceDateButNotThePayment) {
  addOrder("A", {{"CUST_NUM", "C1"}, {"INV_NUMC", "5001"}, {"INV_DATE", Date::fromYmd(2026, 5, 2)}});
  struct Case {
    bool lockInvoiced;
    int level;
    bool dateEditable;
  } cases[] = {
      {false, db::kLevelFullAccess, true},      {true, db::kLevelFullAccess, false},
      {true, db::kLevelSatelliteOffice, false}, {false, db::kLevelSatelliteOffice, true},
      {false, db::kLevelReadOnly, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << c.lockInvoiced << ", level " << c.level);
    // The level is set before each window is built, and each case builds its own window.
    m_data->user().level = c.level;
    PaymentsWindow window(*m_data, c.lockInvoiced);
    ASSERT_TRUE(window.chooseCustomer("C1"));
    const ui::GridModel& model = window.grid()->model();
    EXPECT_EQ(bool(model.flags(model.index(0, kInvoiceDate)) & Qt::ItemIsEditable), c.dateEditable);
    for (int column : {kPaid, kPaidDate, kReference})
      EXPECT_TRUE(model.flags(model.index(0, column)) & Qt::ItemIsEditable) << column;
  }
}

TEST_F(ReceivablesWindowsTest, CriteriaWindowsStartOnTheirDefaultsAndBuildTheirRequests) {
  // Derived from today, so the expected defaults follow the day the test runs.
  const Period month = currentMonth(Date::today());
  {
    CashJournalDialog dialog(*m_data, *m_runner);
    EXPECT_EQ(dialog.startBox()->engineDate(), month.from);
    EXPECT_EQ(dialog.endBox()->engineDate(), month.to);
    EXPECT_TRUE(dialog.byCustomerBox()->isChecked());
    dialog.startBox()->setEngineDate(Date::fromYmd(2026, 3, 5));
    dialog.byCustomerBox()->setChecked(false);
    const documents::ReportRequest r = dialog.request();
    // Only the first 44 characters are compared. They cover the typed start date of 2026-03-05;
    // the end date that follows is today's month end.
    EXPECT_EQ(r.selection.substr(0, 44), "{Hawb.INV_PD_D} in  Date (2026, 3, 5) to  Da");
    // With by-customer cleared, the journal sorts on the paid reference.
    EXPECT_EQ(r.sortField, "{Hawb.INV_PD_REF}");
    EXPECT_EQ(r.formulaValues[0], "\"HARBORLINE AIR FREIGHT INC\"");
  }
  {
    AgingReportDialog dialog(*m_data, *m_runner);
    EXPECT_EQ(dialog.agingDateBox()->engineDate(), Date::today());
    EXPECT_EQ(dialog.beginBox()->text(), "");
    EXPECT_EQ(dialog.endBox()->text(), "ZZZ");
    EXPECT_TRUE(dialog.detailButton()->isChecked());
    EXPECT_FALSE(dialog.noBalanceBox()->isChecked());
    QTest::keyClicks(dialog.beginBox(), "c1");
    // The begin box upper-cases what is typed.
    EXPECT_EQ(dialog.beginBox()->text(), "C1");
    dialog.endBox()->clear();
    dialog.summaryButton()->setChecked(true);
    const documents::ReportRequest r = dialog.request();
    // Building the request fills the cleared end box from the begin box, so the range becomes C1
    // to C1.
    EXPECT_EQ(dialog.endBox()->text(), "C1");
    EXPECT_NE(r.selection.find("{Customer.CUST_NUM} in \"C1\" to \"C1\""), std::string::npos);
    EXPECT_EQ(r.showFlags, std::vector<bool>{false});
  }
  {
    // A satellite-level user of office ORD gets ledgers limited to orders whose SAT is 'ORD'. The
    // full-access user below gets no SAT term.
    m_data->user() = {"CLERK", db::kLevelSatelliteOffice, "ORD"};
    LedgerDialog ledgers(*m_data, *m_runner, LedgerKind::kLedgers);
    EXPECT_EQ(ledgers.startBox()->engineDate(), month.from);
    EXPECT_EQ(ledgers.endBox()->engineDate(), month.to);
    EXPECT_EQ(ledgers.endCustomerBox()->text(), "ZZZ");
    documents::ReportRequest r = ledgers.request();
    // The ledger kind picks the report file: kLedgers uses B_CLEDGE.rpt and kBalances uses
    // B_CLEDGEI.rpt.
    EXPECT_EQ(r.windowTitle, "Customer Ledger Report - B_CLEDGE.rpt");
    EXPECT_NE(r.selection.find(" and ({Hawb.SAT} = 'ORD')"), std::string::npos);
    m_data->user() = {"BOSS", db::kLevelFullAccess, "ORD"};
    LedgerDialog balances(*m_data, *m_runner, LedgerKind::kBalances);
    r = balances.request();
    EXPECT_EQ(r.windowTitle, "Customer Ledger Report - B_CLEDGEI.rpt");
    EXPECT_EQ(r.selection.find("SAT"), std::string::npos);
  }
  {
    const Period previous = previousMonth(Date::today());
    // A payment of 12.34 dated the last day of last month, which is the journal entry window's
    // default span.
    addOrder("P", {{"INV_AMT_PD", 12.34}, {"INV_PD_D", previous.to}});
    JournalEntryDialog withCash(*m_data, *m_runner, JournalEntryDialog::CashReceipts::kIncluded);
    EXPECT_EQ(withCash.fromBox()->engineDate(), previous.from);
    EXPECT_EQ(withCash.toBox()->engineDate(), previous.to);
    documents::ReportRequest r = withCash.request();
    // The cash-receipts choice becomes formula 0. Formula 3 carries the 12.34 paid in the span
    // when receipts are included, and "0" when they are left out.
    EXPECT_EQ(r.formulaValues[0], "True");
    EXPECT_EQ(r.formulaValues[3], "12.34");
    JournalEntryDialog withoutCash(*m_data, *m_runner, JournalEntryDialog::CashReceipts::kLeftOut);
    r = withoutCash.request();
    EXPECT_EQ(r.formulaValues[0], "False");
    EXPECT_EQ(r.formulaValues[3], "0");
  }
}

// Each window is built with its constructor defaults and checked for layout faults on the screen.
// Its objectName labels any failure.
TEST_F(ReceivablesWindowsTest, EveryWindowFitsTheScreen) {
  std::vector<std::unique_ptr<QWidget>> windows;
  windows.push_back(std::make_unique<PaymentsWindow>(*m_data, true));
  windows.push_back(std::make_unique<CashJournalDialog>(*m_data, *m_runner));
  windows.push_back(std::make_unique<AgingReportDialog>(*m_data, *m_runner));
  windows.push_back(std::make_unique<LedgerDialog>(*m_data, *m_runner, LedgerKind::kBalances));
  windows.push_back(
      std::make_unique<JournalEntryDialog>(*m_data, *m_runner, JournalEntryDialog::CashReceipts::kIncluded));
  for (auto& w : windows) {
    EXPECT_EQ(ui::layoutFaultsOnScreen(*w), std::vector<std::string>{}) << w->objectName().toStdString();
  }
}

}  // namespace
}  // namespace vantrel::billing
